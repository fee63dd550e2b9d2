// SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
// SPDX-License-Identifier: MIT

#include "CommandLineSentences.h"

#include "Sentences.h"

using namespace Qt::StringLiterals;

namespace CommandLineSentences {

// Builds the one-line Chinese messages for a refused command line or a failed run, each as a
// returned string that the caller still has to print. The functions keep no state and do not judge
// what they are handed: the limits, the offending text and the reasons are all arguments.
QString unknownOption(QStringView argument)
{
    return u"未知选项 %1"_s.arg(argument);
}

QString unknownOptionLikeCity(QStringView argument)
{
    // %1 stands twice and one argument fills both places, so -北京 also appears in the suggested
    // command as lumora -- -北京.
    return u"未知选项 %1；以“-”开头的城市名称请写在 -- 之后：lumora -- %1"_s.arg(argument);
}

QString missingValue(QStringView option)
{
    // No dashes are added here, so the option appears exactly as passed.
    return u"选项 %1 缺少值"_s.arg(option);
}

QString unwantedValue(QStringView option)
{
    return u"选项 %1 不带值"_s.arg(option);
}

QString searchHostPortOutOfRange(QStringView port)
{
    // The port is text, so one too large for an int is still quoted as typed.
    return u"--search-host 的端口“%1”不对：端口必须在 1–65535 之间"_s.arg(port);
}

QString searchHostUnreadable(QStringView value)
{
    return u"--search-host 的值“%1”不是主机名或“主机名:端口”"_s.arg(value);
}

QString searchHostRestrictedPort(int port)
{
    return u"--search-host 不能用端口 %1：它留给其他协议，浏览器引擎为安全起见拒绝访问，"
           u"请换一个端口"_s.arg(port);
}

QString sourceUnknown(QStringView value)
{
    return u"--source 的值“%1”不是 auto、search、open-meteo 或 stations"_s.arg(value);
}

QString addressNotHttp(QStringView option, QStringView value)
{
    // The dashes are part of the sentence: pass stations-feed, since --stations-feed would show
    // four dashes.
    return u"--%1 的值“%2”不是 http 或 https 地址"_s.arg(option, value);
}

QString cityEmpty()
{
    return u"城市名称不能为空"_s;
}

QString cityTooLong(QStringView beginning, qsizetype length, qsizetype maxLength)
{
    // The ellipsis is always added, so beginning should be a shortened name, while length counts
    // the whole one.
    return u"城市名称“%1…”太长（%2 个字），最多 %3 个字"_s.arg(
        beginning, QString::number(length), QString::number(maxLength));
}

QString needsCity(QStringView option)
{
    return u"%1 要与城市名称一起用"_s.arg(option);
}

QString trayNeedsOneCity()
{
    return u"--tray 要与一个城市名称一起用"_s;
}

QString needsWatchOrTray(QStringView option)
{
    return u"--%1 要与 --watch 或 --tray 一起用"_s.arg(option);
}

QString watchOrTray()
{
    return u"--watch 和 --tray 只能选一个"_s;
}

QString trendWith(QStringView option)
{
    return u"--trend 不能与 --%1 一起用"_s.arg(option);
}

QString jsonWithTray()
{
    return u"--json 不能与 --tray 一起用；面板模块请用 lumora --watch --json"_s;
}

QString everyOutOfRange(QStringView value, int min, int max)
{
    return u"--every 的值“%1”不是 %2 到 %3 之间的分钟数"_s.arg(
        value, QString::number(min), QString::number(max));
}

QString notifyOutOfRange(QStringView value, int min, int max)
{
    return u"--notify 的值“%1”不是 %2 到 %3 之间的级别"_s.arg(
        value, QString::number(min), QString::number(max));
}

QString usageHint()
{
    return u"用法：lumora [--json] [--trend] [--source 来源] [--search-host 主机[:端口]] [--] [城市…]；详见 lumora --help"_s;
}

QString cityOutcome(QStringView city, QStringView message, QStringView secondSourceMessage)
{
    // Nothing separates the last two parts: an empty second message leaves "city: message", and
    // any other must bring its own separator.
    return u"%1: %2%3"_s.arg(city, message, secondSourceMessage);
}

QString trendFailed(QStringView city, QStringView message)
{
    return u"%1: 空气趋势：%2"_s.arg(city, message);
}

QString noDisplay()
{
    return u"没有可以打开窗口的显示器（未设置 DISPLAY 或 WAYLAND_DISPLAY）；在终端查询城市请用 lumora 北京"_s;
}

QString needsDesktopPart()
{
    return u"这次运行需要程序的%1，但没有加载它。"_s.arg(Sentences::desktopModule());
}

QString stdoutUnwritable(QStringView why)
{
    return u"无法写入标准输出：%1"_s.arg(why);
}

} // namespace CommandLineSentences
