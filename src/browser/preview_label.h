#pragma once

#include <QLabel>
#include <QPixmap>

namespace glimra {

namespace test {
struct TestAccess;
}

// The preview pane's picture: shown at its own size, or fitted when the pane is smaller.
class PreviewLabel : public QLabel {
    Q_OBJECT
public:
    static inline const QString PLACEHOLDER = QStringLiteral("미리보기 할 파일을\n선택하세요.");

    PreviewLabel();

    // A null pixmap brings back the placeholder text.
    void set_source(const QPixmap& pm);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend struct test::TestAccess;

    void _rescale();

    QPixmap _pm;
};

} // namespace glimra
