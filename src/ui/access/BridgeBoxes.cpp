// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BridgeBoxes.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QScreen>
#include <QWindow>

namespace quarvel {

namespace {

// A box on a window and nothing else: no role, no name, not showing, nobody's child.
class BoxProbe : public QAccessibleInterface {
public:
    BoxProbe(QWindow* window, const QRect& box) : m_window(window), m_box(box) {}
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_window; }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_box; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }

private:
    QWindow* m_window;
    QRect m_box;
};

// AT-SPI's Component.GetExtents, in screen coordinates, as a screen reader calls it.
std::optional<QRect> askTheBridge(QAccessibleInterface* probe) {
    // The connection Qt's AT-SPI bridge opens to the accessibility bus, by its name.
    const QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage question = QDBusMessage::createMethodCall(
        bus.baseService(),
        QStringLiteral("/org/a11y/atspi/accessible/") +
            QString::number(QAccessible::uniqueId(probe)),
        QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"));
    constexpr quint32 kScreenCoordinates = 0; // ATSPI_COORD_TYPE_SCREEN
    question << kScreenCoordinates;
    // Addressed to the program's own name on the bus, the call goes straight to the bridge's
    // object on that connection and is answered at once, without the bus (Qt's local loop).
    const QDBusMessage answer = bus.call(question);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty() ||
        !answer.arguments().at(0).canConvert<QDBusArgument>())
        return QRect();
    const QDBusArgument box = answer.arguments().at(0).value<QDBusArgument>();
    if (box.currentSignature() != QLatin1String("(iiii)"))
        return QRect();
    int x = 0, y = 0, width = 0, height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return QRect(x, y, width, height);
}

BridgeBoxQuestion& question() {
    static BridgeBoxQuestion asked = askTheBridge;
    return asked;
}

std::optional<bool>& known() {
    static std::optional<bool> answer;
    return answer;
}

} // namespace

bool boxesInDisplayPixels(QWindow* window) {
    if (const std::optional<bool>& answer = known())
        return *answer;
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen || window->devicePixelRatio() == 1.0)
        return true; // the two are one here: nothing to learn
    const QRect inQtPixels(screen->geometry().topLeft() + QPoint(10, 10), QSize(10, 10));
    auto* probe = new BoxProbe(window, inQtPixels);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(probe);
    const std::optional<QRect> told = question()(probe);
    QAccessible::deleteAccessibleInterface(id);
    if (!told)
        return true; // no bridge to ask yet
    // A bridge that gives no box for the probe is taken for one of those known.
    known() = told->isNull() || *told == inQtPixels;
    return *known();
}

void askBridgeWith(BridgeBoxQuestion asked) {
    question() = asked ? std::move(asked) : BridgeBoxQuestion(askTheBridge);
    known().reset();
}

} // namespace quarvel
