#include "TestUtil.h"

#include <QDir>

namespace testutil {

QString ArtefactDir() {
    QString dir = QString::fromUtf8(TARNWICK_RUN_DIR) + "/../test-artefacts";
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

}  // namespace testutil
