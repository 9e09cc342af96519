/*
 * Builds a dialog that stays on top, from a logo, two plain-text lines, an optional rich-text body
 * and a row of buttons. The body is parsed into a scratch document that loads no resources, and
 * pictures and background images are stripped from that. Only a body that lost something is
 * written back as HTML; otherwise the label gets the caller's string as it came. The constructor
 * stacks the parts from top to bottom, and a click on a button runs the handler given with it.
 */
#include "branding/brand_dialog.h"

#include "branding/icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVariant>

namespace glimra {

// The `#title`, `#sub` and `#primary` rules match object names, so they take effect only on the
// widgets the constructor names that way. Renaming one side alone drops the styling without an
// error.
const QString BrandDialog::STYLE = QStringLiteral(
    "QDialog { background: #ffffff; font-family: \"Segoe UI\", \"Malgun Gothic\"; }\n"
    "QLabel { color: #1f1f1f; font-size: 13px; }\n"
    "QLabel#title { font-size: 16px; font-weight: 600; }\n"
    "QLabel#sub { color: #6b6f77; font-size: 12px; }\n"
    "QPushButton { background: #f2f3f5; border: 1px solid #d5d8dc; border-radius: 6px; "
    "padding: 6px 14px; font-size: 12px; }\n"
    "QPushButton:hover { background: #e8f3ff; border-color: #0096ff; }\n"
    "QPushButton#primary { background: #0078d4; color: white; border-color: #0078d4; }\n"
    "QPushButton#primary:hover { background: #106ebe; }\n");

namespace {

// Never reads a file on the markup's behalf while parsing it.
class InertDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Works on a copy of a format, so the caller has to set it back on the document. The result tells
// it whether that is needed.
bool clear_background(QTextFormat& f) {
    if (!f.hasProperty(QTextFormat::BackgroundImageUrl))
        return false;
    f.clearProperty(QTextFormat::BackgroundImageUrl);
    return true;
}

// Goes down through nested frames by calling itself. A table is a frame too, but its cells carry
// formats of their own, so they are visited one by one. A merged cell turns up at several row and
// column pairs; after the first visit there is nothing left to clear.
bool strip_frame_backgrounds(QTextFrame* frame) {
    bool changed = false;
    QTextFrameFormat ff = frame->frameFormat();
    if (clear_background(ff)) {
        frame->setFrameFormat(ff);
        changed = true;
    }
    if (auto* table = qobject_cast<QTextTable*>(frame))
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextCharFormat cf = cell.format();
                if (clear_background(cf)) {
                    cell.setFormat(cf);
                    changed = true;
                }
            }
    // The recursive call stands to the left of `||` so that it runs even when `changed` is already
    // true. The other way round, the remaining children would be skipped after the first hit.
    for (QTextFrame* child : frame->childFrames())
        changed = strip_frame_backgrounds(child) || changed;
    return changed;
}

// Removes every picture the markup names (images and background images) and
// tells whether there was one.
bool strip_images(QTextDocument& doc) {
    bool changed = strip_frame_backgrounds(doc.rootFrame());
    // Position and length of each picture, gathered during the walk and removed after it: taking
    // text out here would pull blocks and fragments from under the iterators.
    QList<QPair<int, int>> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat bf = b.blockFormat();
        if (clear_background(bf)) {
            QTextCursor(b).setBlockFormat(bf);
            changed = true;
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            QTextCharFormat cf = frag.charFormat();
            if (cf.isImageFormat()) {
                images.append({frag.position(), frag.length()});
            } else if (clear_background(cf)) {
                // The cursor has to select the whole fragment, from its start to its end, for the
                // new format to replace the old one on just that text.
                QTextCursor c(&doc);
                c.setPosition(frag.position());
                c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
                c.setCharFormat(cf);
                changed = true;
            }
        }
    }
    // Back to front, so that a removal does not shift the positions still to be used. With
    // pictures of length 1 at 5 and 9, removing 9 first leaves 5 right; removing 5 first would
    // move the other to 8.
    for (qsizetype i = images.size() - 1; i >= 0; --i) {
        QTextCursor c(&doc);
        c.setPosition(images[i].first);
        c.setPosition(images[i].first + images[i].second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        changed = true;
    }
    return changed;
}

// The body comes from outside (the update notes): its markup renders, but the
// label must never read a file or follow a link on its behalf. A rich-text
// QLabel would load a local picture named in it, so pictures are taken out.
void add_body_label(QBoxLayout* layout, const QString& body) {
    auto* label = new QLabel();
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(true);
    // Added before its font is read below: the layout already belongs to the dialog, so this makes
    // the label a child of the dialog and puts it under the dialog's style sheet.
    layout->addWidget(label);
    InertDocument doc;
    doc.setHtml(body);
    if (!strip_images(doc)) {
        label->setText(body);
        return;
    }
    // The rewritten markup names its font; let that be the style sheet's.
    label->ensurePolished();
    doc.setDefaultFont(label->font());
    label->setText(doc.toHtml());
}

// The click works on its own copy of the handler, so the caller's list may go away once the dialog
// is built. An empty handler makes a button that does nothing.
QPushButton* add_button(QBoxLayout* row, const BrandButton& b) {
    auto* button = new QPushButton(b.first);
    QObject::connect(button, &QPushButton::clicked, button, [handler = b.second] {
        if (handler)
            handler();
    });
    row->addWidget(button);
    return button;
}

} // namespace

BrandDialog::BrandDialog(const QString& window_title, const QString& title, const QString& sub,
                         const QString& body, const QList<BrandButton>& left,
                         const QList<BrandButton>& right, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setWindowTitle(window_title);
    setStyleSheet(STYLE);

    // The heading and the sub line are text as given: the sub line carries the
    // release date from the version document, which must never render as markup.
    auto* title_label = new QLabel(title);
    title_label->setObjectName(QStringLiteral("title"));
    title_label->setTextFormat(Qt::PlainText);
    auto* sub_label = new QLabel(sub);
    sub_label->setObjectName(QStringLiteral("sub"));
    sub_label->setTextFormat(Qt::PlainText);
    auto* logo = new QLabel();
    logo->setPixmap(make_logo(44));

    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(logo, 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout();
    heading->setSpacing(2);
    heading->addWidget(title_label);
    heading->addWidget(sub_label);
    header->addLayout(heading, 1);

    // Installed on the dialog before the body is added, because add_body_label() relies on the
    // label getting its parent from this layout.
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(20, 18, 20, 16);
    main->setSpacing(8);
    main->addLayout(header);
    if (!body.isEmpty()) {
        main->addSpacing(4);
        add_body_label(main, body);
    }
    main->addSpacing(8);

    auto* row = new QHBoxLayout();
    for (const BrandButton& b : left)
        add_button(row, b);
    row->addStretch(1);
    // Stays null when there are no right-hand buttons; the dialog then gets no primary button,
    // even if there are left-hand ones.
    QPushButton* last = nullptr;
    for (const BrandButton& b : right)
        last = add_button(row, b);
    if (last) {
        last->setObjectName(QStringLiteral("primary"));
        last->setDefault(true);
    }
    // The buttons have no parent until this call, which hands them to the dialog along with their
    // row.
    main->addLayout(row);

    setMinimumWidth(420);
}

} // namespace glimra
