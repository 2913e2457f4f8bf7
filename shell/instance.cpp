#include "shell/instance.h"

#include "app/intf.h"

#include <QFile>
#include <QFileInfo>

QInstanceToken::QInstanceToken()
{
    memory.setKey(QStringLiteral("Tarvaloom3:") + QInterface::handOffFolder());
    // A segment left by a crashed first instance has nobody attached: the
    // attach and detach remove it, so this start becomes the first instance.
    // A live first instance stays attached, and its segment survives.
    if (memory.attach())
        memory.detach();
    first = memory.create(1);
}

bool handOver(const QString& path)
{
    QFile file(QInterface::handOffPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray line = QFileInfo(path).absoluteFilePath().toLocal8Bit() + '\n';
    return file.write(line) == line.size();
}

void clearHandOff()
{
    QFile file(QInterface::handOffPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
