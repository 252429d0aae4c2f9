#include "app/AppIcon.h"

// The pictures live in a static library: their registration must be pulled in.
static void InitAppResources() {
    Q_INIT_RESOURCE(ruvo_app);
}

namespace ruvo {

QIcon AppIcon() {
    static const QIcon icon = [] {
        InitAppResources();
        QIcon built;
        built.addFile(QStringLiteral(":/ruvo/ruvo-48.png"), QSize(48, 48));
        built.addFile(QStringLiteral(":/ruvo/ruvo-128.png"), QSize(128, 128));
        return built;
    }();
    return icon;
}

} // namespace ruvo
