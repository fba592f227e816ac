/*
 * Checks the control and picture, then leaves insertion to RichEdit::InsertPicture.
 */
#include "ImageDataObject.h"

BOOL ImageDataObject::InsertBitmap(RichEdit* richEdit, const QImage& bitmap) {
    if (!richEdit || !richEdit->IsCreated() || bitmap.isNull()) return FALSE;
    return richEdit->InsertPicture(bitmap);
}
