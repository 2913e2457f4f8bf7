#pragma once

#include "app/shellfactories.h"

class QProject;
class QSprites;
class QString;
class QWidget;

// The states editor's tools as the factory table runs them: modally, the
// dialog gone when they return.

// The PalFX editor; the values when the user chose "Insert in the editor".
std::optional<QPalFXValues> runPalFXDlg(
    QWidget* parent, QSprites* sprites, const QString& templatesFolder);
// The offset viewer, which hands nothing back.
void runOffsetDlg(QWidget* parent, QProject* project);
// The throw creator; the throw laid out when the user chose "Insert".
std::optional<ThrowInfo> runThrowDlg(QWidget* parent, QProject* project);
