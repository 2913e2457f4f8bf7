/*
 * Runs the image editor's questions: a request builds its dialog on the stack, gives it to
 * runAccepted with a small reader that takes the answer from the dialog, and returns the result as
 * an optional. Callers reach the answering object through the seam slot behind instance() and
 * install(), so a replacement takes over by overriding the virtual functions.
 */
#include "imgeditdlgs.h"

#include "dialogs/paleditor.h"
#include "foundation/dialogseam.h"

#include <algorithm>

QImgEditDialogs* QImgEditDialogs::instance()
{
    return QSeamSlot<QImgEditDialogs>::instance();
}

QImgEditDialogs* QImgEditDialogs::install(QImgEditDialogs* dialogs)
{
    return QSeamSlot<QImgEditDialogs>::install(dialogs);
}

std::optional<RotImgInfo> QImgEditDialogs::rotImg(QWidget* parent)
{
    RotImgDlg d(parent);
    return runAccepted(d, [](RotImgDlg& x) { return x.getInfo(); });
}

std::optional<ImgResizeInfo> QImgEditDialogs::imgResize(QWidget* parent, QSize size)
{
    ImgResizeDlg d(parent, size);
    return runAccepted(d, [](ImgResizeDlg& x) { return x.getInfo(); });
}

std::optional<ImgInfo> QImgEditDialogs::imgInfo(QWidget* parent, int format, QSize size)
{
    ImgInfoDlg d(parent, format, size);
    return runAccepted(d, [](ImgInfoDlg& x) { return x.info(); });
}

std::optional<QSubItem> QImgEditDialogs::grpIdx(QWidget* parent)
{
    GrpIdxDlg d(parent);
    return runAccepted(d, [](GrpIdxDlg& x) { return x.subItem(); });
}

std::optional<std::array<QRGBA, 256>> QImgEditDialogs::palEditor(
    QWidget* parent, QPaths* paths, const std::array<QRGBA, 256>& colours, const QImage& image)
{
    PalEditor d(parent, paths, nullptr);
    // PalEditor works with plain C arrays, so the colours are copied into one for setData() and
    // out of another in the reader.
    QRGBA shown[256];
    std::copy(colours.begin(), colours.end(), shown);
    d.setData(&shown, image);
    return runAccepted(d, [](PalEditor& x) {
        QRGBA edited[256];
        x.getPalette(edited);
        std::array<QRGBA, 256> out;
        std::copy(std::begin(edited), std::end(edited), out.begin());
        return out;
    });
}
