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
    // A refused runtime folder leaves no hand-off file to write.
    const QString handOff = QInterface::handOffPath();
    if (handOff.isEmpty())
        return false;
    QFile file(handOff);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray line = QFileInfo(path).absoluteFilePath().toLocal8Bit() + '\n';
    return file.write(line) == line.size();
}

void clearHandOff()
{
    const QString handOff = QInterface::handOffPath();
    if (handOff.isEmpty())
        return;
    QFile file(handOff);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QFileStart handOverFile(const QString& path, bool first)
{
    // Ending without a hand-off would leave the file open nowhere: the
    // start then goes on as a window of its own, like a start whose file
    // is not handed over at all, and opens the file there.
    if (!handOver(path))
        return QFileStart::StartAndOpen;
    return first ? QFileStart::Start : QFileStart::End;
}
