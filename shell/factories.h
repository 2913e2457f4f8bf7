#pragma once

#include "app/shellfactories.h"

#include <QtGlobal>

class QWidget;

// The program's real windows and tools behind the controller's factory
// table: everything the layers below reach only through the table. Tests
// take the inert stand-ins or fill the table with fakes instead.
QShellFactories programFactories();

// The SFF version asked when saving: the real dialog, 0 when cancelled.
quint32 askSpritesVersion(QWidget* parent, quint32 version);
