// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "Accessibility.h"

#include "ImageBox.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>

using namespace Qt::StringLiterals;

namespace {

// The dynamic property that marks the main window.
constexpr char MainWindowMark[] = "lumoraMainWindow";

// Marked so (the hidden browser's frame), or a control hidden for good that nobody can see or
// reach (the version field the title and the update link are made from).
bool hiddenFromScreenReaders(const QAccessibleInterface *iface)
{
    // An interface without an object behind it, such as an AccessibleTab, counts as shown.
    if (!iface || !iface->object())
        return false;
    // isHidden() is asked rather than isVisible(): a widget that is out of sight only because its
    // parent is not shown yet stays in the tree.
    const auto *widget = qobject_cast<const QWidget *>(iface->object());
    return iface->object()->property("accessibilityHidden").toBool() || (widget && widget->isHidden());
}

QString withoutMnemonic(QString text)
{
    // Doubled ampersands are parked as a control character first, or the removal of the single
    // ones would eat them too: "R&&D &notes" becomes "R&D notes".
    text.replace(u"&&"_s, u"\x1"_s);
    text.remove(u'&');
    return text.replace(u"\x1"_s, u"&"_s);
}

// One page tab. Qt's own tab bar interface lists the tab bar's two scroll buttons after the
// tabs, shown or not; the tab bar's interface below lists the tabs alone, as these.
class AccessibleTab : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleTab(QTabBar *bar, int index)
        : m_bar(bar)
        , m_index(index)
    { }

    // Qt finds the press action only through this cast; without it doAction() would never be
    // reached.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    // A tab is known by its position alone: after tabs are moved or removed, this object speaks
    // for whichever tab now stands at m_index. It turns invalid when the bar is gone or has become
    // too short. Only the upper bound is tested because AccessibleTabBar::child() makes no tab
    // with a negative index.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    // A page tab is no QObject, so Qt cannot tie this interface to the life of one;
    // AccessibleTabBar deletes it instead.
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_bar.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return withoutMnemonic(m_bar->tabText(m_index));
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        if (t == QAccessible::Help)
            return m_bar->tabWhatsThis(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = m_index == m_bar->currentIndex();
        // The keyboard focus belongs to the whole bar, so only the tab in front may report it.
        s.focused = s.selected && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        s.invisible = !m_bar->isTabVisible(m_index);
        // A tab scrolled out of the bar still has a rectangle, but one that lies outside the bar's
        // own.
        s.offscreen = !m_bar->rect().intersects(m_bar->tabRect(m_index));
        return s;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_bar->tabRect(m_index);
        // tabRect() is in the bar's coordinates while accessibility wants the screen's; only the
        // corner needs mapping.
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (isValid() && actionName == pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Guarded, since the bar may be destroyed while this interface is still registered.
    QPointer<QTabBar> m_bar;
    int m_index;
};

// The tab bar: named by the tab in front, its children the page tabs.
class AccessibleTabBar : public QAccessibleWidget
{
public:
    explicit AccessibleTabBar(QTabBar *bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    { }
    ~AccessibleTabBar() override
    {
        // The tabs have no object whose end would make Qt drop them, so their registrations are
        // removed here.
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        // The same position gives the same interface each time, so its id stays steady and
        // indexOfChild() can recognise it. Entries past the end are kept: when four tabs become
        // three, child(3) stops at the range check above, and a later fourth tab reuses the old
        // entry.
        if (const auto it = m_tabs.constFind(index); it != m_tabs.cend())
            return QAccessible::accessibleInterface(*it);
        QAccessibleInterface *tab = new AccessibleTab(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Finds only tabs that child() has already handed out; anything else gives -1.
        for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }

    QAccessibleInterface *focusChild() const override
    {
        // With no current tab the index is -1, which child() answers with nullptr.
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && bar()->currentIndex() >= 0)
            return withoutMnemonic(bar()->tabText(bar()->currentIndex()));
        return QAccessibleWidget::text(t);
    }

private:
    // The cast holds because the constructor takes nothing but a QTabBar.
    QTabBar *bar() const { return static_cast<QTabBar *>(widget()); }
    // Tab position to registered id; mutable because the const child() fills it on first request.
    mutable QHash<int, QAccessible::Id> m_tabs;
};

// Leaves hidden children out and numbers the others without gaps. The three methods must apply the
// same test, or an index from one would mean another child in the next. With children A, B
// (hidden) and C, childCount() is 2, child(1) is C and indexOfChild(C) is 1.
class AccessibleWindow : public QAccessibleWidget
{
public:
    explicit AccessibleWindow(QWidget *window)
        : QAccessibleWidget(window, QAccessible::Window)
    { }

    int childCount() const override
    {
        int count = 0;
        // The base class is named here because a plain childCount() would call this method again
        // without end.
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i)
            count += !hiddenFromScreenReaders(QAccessibleWidget::child(i));
        return count;
    }

    QAccessibleInterface *child(int index) const override
    {
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface *candidate = QAccessibleWidget::child(i);
            // The index counts down only on children that are not hidden, as && skips the
            // decrement for the others. For child(1) of A, B (hidden), C: A takes it from 1 to 0,
            // B leaves it, C matches.
            if (!hiddenFromScreenReaders(candidate) && index-- == 0)
                return candidate;
        }
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (hiddenFromScreenReaders(child))
            return -1;
        // For a widget that is no child this is -1; the loop then does not run and -1 is returned.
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
        // The press action is offered first, and only while the picture can really be pressed.
        if (isControl() && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        // Tested again, since the box may have been disabled after its action names were read.
        if (actionName == pressAction() && isControl() && widget()->isEnabled())
            static_cast<ImageBox *>(widget())->click();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    // A bit test: StrongFocus and WheelFocus include TabFocus and count, ClickFocus alone does
    // not.
    bool isControl() const { return widget()->focusPolicy() & Qt::TabFocus; }
};

// Chooses the interface for an object. Returning nullptr lets Qt go on to its other factories, so
// all remaining widgets keep their usual interfaces.
QAccessibleInterface *lumoraAccessible(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(MainWindowMark).toBool())
        return new AccessibleWindow(static_cast<QWidget *>(object));
    if (auto *box = qobject_cast<ImageBox *>(object))
        return new AccessibleImageBox(box);
    if (auto *bar = qobject_cast<QTabBar *>(object))
        return new AccessibleTabBar(bar);
    return nullptr;
}

} // namespace

void markAsMainWindow(QWidget *window)
{
    // Must be set before the window's interface is first requested: Qt keeps the one it made then,
    // and a later mark would not replace it.
    window->setProperty(MainWindowMark, true);
}

void installAccessibility()
{
    // Qt asks the factory installed last first, so this one comes before those already there.
    QAccessible::installFactory(lumoraAccessible);
}
