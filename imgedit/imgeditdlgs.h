#pragma once

#include "grpidxdlg.h"
#include "imginfodlg.h"
#include "imgresizedlg.h"
#include "rotimgdlg.h"

#include "foundation/pal.h"

#include <QImage>

#include <array>
#include <optional>

class QPaths;
class QWidget;

// The image editor's questions through its four small dialogs, one function
// each: the record read back, or nothing when the user cancelled. One
// replaceable object, so a test installs scripted answers instead of running
// a dialog; the default runs the real dialogs.
class QImgEditDialogs
{
public:
    virtual ~QImgEditDialogs() = default;

    virtual std::optional<RotImgInfo> rotImg(QWidget* parent);
    virtual std::optional<ImgResizeInfo> imgResize(QWidget* parent, QSize size);
    // format: 0 indexed, 1 RGBA.
    virtual std::optional<ImgInfo> imgInfo(QWidget* parent, int format, QSize size);
    virtual std::optional<QSubItem> grpIdx(QWidget* parent);
    // The advanced palette editor showing the picture in these colours, with
    // the project's folders (or none): the edited colours, or nothing.
    virtual std::optional<std::array<QRGBA, 256>> palEditor(
        QWidget* parent, QPaths* paths, const std::array<QRGBA, 256>& colours, const QImage& image);

    // The object in force; never null.
    static QImgEditDialogs* instance();
    // Installs a replacement (null restores the real dialogs) and returns the
    // one it replaces. The caller keeps ownership.
    static QImgEditDialogs* install(QImgEditDialogs* dialogs);
};
