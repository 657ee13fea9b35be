// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AtSpiEvents.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// An AT-SPI object reference: the bus name of the program and an object's path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument; // NOLINT(bugprone-return-const-ref-from-parameter): QtDBus's own signature
}

} // namespace

Q_DECLARE_METATYPE(ObjectReference)

namespace quarvel {

namespace {

// The paths as the bridge makes them.
QString pathOf(QAccessibleInterface* control) {
    return QStringLiteral("/org/a11y/atspi/accessible/") +
           QString::number(QAccessible::uniqueId(control));
}

// Sends the AT-SPI object event `member` from `control`, with its detail, first number and
// data (the second number is 0), made as the bridge makes its own.
void sendObjectEvent(QAccessibleInterface* control, const QString& member, const QString& detail,
                     int detail1, const QVariant& data) {
    // The connection Qt's AT-SPI bridge opens to the accessibility bus, by its name.
    const QDBusConnection bus(QStringLiteral("a11y"));
    if (!control || !bus.isConnected())
        return;
    static const QMetaType registered = qDBusRegisterMetaType<ObjectReference>();
    Q_UNUSED(registered);
    const QString path = pathOf(control);
    const ObjectReference root{bus.baseService(),
                               QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), member);
    signal.setArguments(
        {detail, detail1, 0, QVariant::fromValue(QDBusVariant(data)), QVariant::fromValue(root)});
    bus.send(signal);
}

} // namespace

void announceVisible(QAccessibleInterface* control, bool visible) {
    if (!control)
        return;
    const ObjectReference self{QDBusConnection(QStringLiteral("a11y")).baseService(),
                               QDBusObjectPath(pathOf(control))};
    sendObjectEvent(control, QStringLiteral("StateChanged"), QStringLiteral("visible"),
                    visible ? 1 : 0, QVariant::fromValue(self));
}

namespace {

// Hears the bridge's name changes, on the bridge's own connection: the bus hands a program the
// signals it sent itself too, where it asked for them.
class NameMender : public QObject {
    Q_OBJECT
public:
    // Listens to what the program sends on `bus`, unless it does already.
    void listenOn(QDBusConnection bus) {
        if (bus.baseService() == m_service)
            return;
        if (bus.connect(bus.baseService(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                        QStringLiteral("PropertyChange"), {QStringLiteral("accessible-name")},
                        QString(), this, SLOT(heard(QDBusMessage))))
            m_service = bus.baseService();
    }

public slots:
    void heard(const QDBusMessage& message) {
        const QVariantList arguments = message.arguments();
        if (arguments.size() < 4 || arguments.at(3).value<QDBusVariant>().variant().metaType() ==
                                        QMetaType::fromType<QString>())
            return; // told with its name (as this program's own events are)
        const QString prefix = QStringLiteral("/org/a11y/atspi/accessible/");
        if (!message.path().startsWith(prefix))
            return;
        bool number = false;
        const QAccessible::Id id = message.path().mid(prefix.size()).toUInt(&number);
        QAccessibleInterface* changed = number ? QAccessible::accessibleInterface(id) : nullptr;
        if (!changed || !changed->isValid())
            return;
        sendObjectEvent(changed, QStringLiteral("PropertyChange"),
                        QStringLiteral("accessible-name"), 0, changed->text(QAccessible::Name));
    }

private:
    QString m_service; // the connection listened on, by its name on the bus
};

} // namespace

void mendNameChanges() {
    const QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    static NameMender* const mender = new NameMender;
    mender->listenOn(bus);
}

} // namespace quarvel

#include "AtSpiEvents.moc"
