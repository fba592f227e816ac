/*
 * Spares a control its repaint when neither its look nor the pixels beneath it have changed. Keep
 * stores the ground and the finished picture; ShowKept later compares that ground with the
 * window's present pixels and, if they match, copies the picture back. The returned Target tells
 * whether that happened, and has no window when the pixels cannot be reached. The switch and the
 * reuse counter are shared by all instances.
 */
#include "KeptPicture.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

bool g_keepPictures = true;
int g_picturesReused = 0;

}  // namespace

void KeptPicture::SetEnabled(bool keep) { g_keepPictures = keep; }

bool KeptPicture::Enabled() { return g_keepPictures; }

int KeptPicture::Reused() { return g_picturesReused; }

void KeptPicture::Drop() {
    m_beneath = QImage();
    m_flat.clear();
    m_painted = QImage();
    m_part = QRegion();
}

KeptPicture::Target KeptPicture::ShowKept(QWidget* widget, const QRegion& region, bool sameLook) {
    Target target;
    if (!g_keepPictures) return target;
    QPainter painter(widget);
    QPaintEngine* engine = painter.paintEngine();
    if (!painter.isActive() || !engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image) {
        return target;
    }
    auto* window = static_cast<QImage*>(engine->paintDevice());
    const QTransform& device = painter.deviceTransform();
    // The code below counts in whole pixels of four bytes, so a scaled, rotated or fractionally
    // shifted target is turned down.
    if (device.type() > QTransform::TxTranslate || device.dx() != std::floor(device.dx()) ||
        device.dy() != std::floor(device.dy()) || window->devicePixelRatio() != 1.0 || window->depth() != 32) {
        return target;
    }
    // The part of the widget within the window: the rest is never painted.
    const QRect whole = widget->rect().translated(int(device.dx()), int(device.dy()));
    const QRect area = whole & window->rect();
    if (area.isEmpty()) return target;
    target.window = window;
    target.area = area;
    // The visible part's corner in widget coordinates: a widget starting 10 pixels left of the
    // window gives x = 10.
    target.at = area.topLeft() - whole.topLeft();
    // The region must lie within the one painted last time, as the picture holds nothing
    // dependable outside it. The pixel comparison costs most and comes last.
    if (sameLook && !m_painted.isNull() && target.at == m_at && (region - m_part).isEmpty() && IsBeneath(*window, area)) {
        // Replaces the pixels, alpha included, instead of blending over what is there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(m_at, m_painted);  // within the paint's region, as the control's own paint
        target.shown = true;
        ++g_picturesReused;
    }
    return target;
}

// Most controls lie on one colour: then only a row of it is kept.
void KeptPicture::Keep(QImage beneath, QImage painted, QPoint at, const QRegion& region) {
    m_painted = std::move(painted);
    m_at = at;
    m_part = region;
    m_beneath = std::move(beneath);
    // One row of the top-left colour, matched against each row below; a 200 x 30 ground of one
    // colour then needs 200 pixels, not 6000. Expects a 32-bit image that is not empty.
    m_flat.assign(size_t(m_beneath.width()), reinterpret_cast<const QRgb*>(m_beneath.constScanLine(0))[0]);
    const size_t rowBytes = m_flat.size() * sizeof(QRgb);
    for (int y = 0; y < m_beneath.height(); ++y) {
        if (std::memcmp(m_beneath.constScanLine(y), m_flat.data(), rowBytes) != 0) {
            m_flat.clear();
            return;
        }
    }
    // From here a filled m_flat stands for the whole ground; when it is empty, IsBeneath reads
    // m_beneath.
    m_beneath = QImage();
}

bool KeptPicture::IsBeneath(const QImage& window, const QRect& area) const {
    // The painted picture answers for the ground's size too, since m_beneath is empty over one
    // colour; Keep therefore needs both images equally large.
    if (m_painted.size() != area.size() || m_painted.format() != window.format()) return false;
    const size_t rowBytes = size_t(area.width()) * sizeof(QRgb);
    for (int y = 0; y < area.height(); ++y) {
        const uchar* shown = window.constScanLine(area.top() + y) + size_t(area.left()) * sizeof(QRgb);
        const void* was = m_flat.empty() ? static_cast<const void*>(m_beneath.constScanLine(y)) : m_flat.data();
        if (std::memcmp(shown, was, rowBytes) != 0) return false;
    }
    return true;
}
