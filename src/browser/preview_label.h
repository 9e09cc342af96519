#pragma once

#include <QLabel>
#include <QPixmap>

namespace glimra {

// The preview pane's picture: shown at its own size, or fitted when the pane is smaller.
class PreviewLabel : public QLabel {
    Q_OBJECT
public:
    static inline const QString PLACEHOLDER = QStringLiteral("미리보기 할 파일을\n선택하세요.");

    PreviewLabel();

    // A null pixmap brings back the placeholder text.
    void set_source(const QPixmap& pm);
    void _rescale();

    QPixmap _pm;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace glimra
