#include "imgeditdlgs.h"

#include "foundation/dialogseam.h"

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
