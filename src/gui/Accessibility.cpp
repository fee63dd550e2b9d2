// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Accessibility.h"

#include "ImageBox.h"
#include "Unit1.h"

#include <QAccessibleWidget>

namespace {

bool hiddenFromScreenReaders(const QAccessibleInterface *iface)
{
    return iface && iface->object() && iface->object()->property("accessibilityHidden").toBool();
}

class AccessibleWindow : public QAccessibleWidget
{
public:
    explicit AccessibleWindow(QWidget *window)
        : QAccessibleWidget(window, QAccessible::Window)
    { }

    int childCount() const override
    {
        int count = 0;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i)
            count += !hiddenFromScreenReaders(QAccessibleWidget::child(i));
        return count;
    }

    QAccessibleInterface *child(int index) const override
    {
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface *candidate = QAccessibleWidget::child(i);
            if (!hiddenFromScreenReaders(candidate) && index-- == 0)
                return candidate;
        }
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (hiddenFromScreenReaders(child))
            return -1;
        const int all = QAccessibleWidget::indexOfChild(child);
        int index = all;
        for (int i = 0; i < all; ++i)
            index -= hiddenFromScreenReaders(QAccessibleWidget::child(i));
        return index;
    }
};

class AccessibleImageBox : public QAccessibleWidget
{
public:
    explicit AccessibleImageBox(ImageBox *box)
        : QAccessibleWidget(box, QAccessible::Graphic)
    { }

    // Asked each time: the focus policy is set after the widget is made.
    QAccessible::Role role() const override { return isControl() ? QAccessible::Link : QAccessible::Graphic; }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (isControl() && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && isControl() && widget()->isEnabled())
            static_cast<ImageBox *>(widget())->click();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    bool isControl() const { return widget()->focusPolicy() & Qt::TabFocus; }
};

QAccessibleInterface *lumoraAccessible(const QString &, QObject *object)
{
    if (auto *form = qobject_cast<TForm1 *>(object))
        return new AccessibleWindow(form);
    if (auto *box = qobject_cast<ImageBox *>(object))
        return new AccessibleImageBox(box);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    QAccessible::installFactory(lumoraAccessible);
}
