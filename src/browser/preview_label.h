#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSize>

namespace glimra {

namespace test {
struct TestAccess;
}

// What a label of size `label` at pixel ratio `dpr` shows of a source whose
// pixels are in the format `from`: the source scaled to fit, or a null image
// when the source is shown at its own size.
struct FittedPreview {
    QImage image;
    QSize label;
    qreal dpr = 0;
    QImage::Format from = QImage::Format_Invalid;
};

// The preview pane's picture: shown at its own size, or fitted when the pane is smaller.
class PreviewLabel : public QLabel {
    Q_OBJECT
public:
    static inline const QString PLACEHOLDER = QStringLiteral("미리보기 할 파일을\n선택하세요.");

    PreviewLabel();

    // The scaling the label does, callable on any thread: `source` carries
    // the pixel ratio its pixmap would have.
    static FittedPreview fit(const QImage& source, QSize label, qreal dpr);
    // Whether `fitted` was made for this label's present size and pixel ratio.
    bool fits(const FittedPreview& fitted) const;

    // A null pixmap brings back the placeholder text. A fitted picture made
    // ahead for the source spares the label scaling it.
    void set_source(const QPixmap& pm, const FittedPreview& fitted = {});

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend struct test::TestAccess;

    void _rescale();

    QPixmap _pm;
    FittedPreview _fitted;
};

} // namespace glimra
