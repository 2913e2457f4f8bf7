#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// The process-wide configuration: one map of named values. Reading a key the
// map lacks through operator[] inserts it with an invalid value, which reads
// as 0, false or an empty string. The application services grow this class
// (defaults, config.xml, the engine list); it sits at the bottom of the layers
// because every layer reads its settings from it.
class QConfigManager
{
public:
    QMap<QString, QVariant> settings;
};

// Created at start-up before any document exists.
extern QConfigManager* configMan;
