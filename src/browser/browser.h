#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

#include "browser/card_delegate.h"
#include "browser/folder_tree.h"
#include "browser/listing.h"
#include "browser/strip_painter.h"

template <typename T> class QFutureWatcher;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSlider;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;

namespace glimra {

namespace test {
struct TestAccess;
}

class DecodeService;
struct GlyphLook;
class NameColumnModel;
class PreviewLabel;
struct FittedPreview;
struct DecodeResult;
struct PaneSize;

// Thumbnail decodes handed to the decode service at a time, at least, and two
// for each of its threads; the rest wait in the queue, so a scroll can still
// move the visible cards to its front.
inline constexpr int THUMBS_IN_FLIGHT = 12;
// Finished thumbnails put on cards per turn of the event loop.
inline constexpr int THUMBS_PER_TURN = 4;
// How long the first frame waits for the folders a launch's tree read ahead.
inline constexpr int TREE_READ_WAIT_MS = 10;

// A folder of more entries than this is sorted in a worker and put on the grid
// over several turns of the event loop; a smaller one appears complete at once.
inline constexpr int LISTED_AT_ONCE = 4000;
// Cards made for such a folder per turn; they go on the grid as cards_due says.
inline constexpr int CARDS_PER_TURN = 2000;

// Data roles of a card.
inline constexpr int PATH_ROLE = Qt::UserRole;
inline constexpr int KIND_ROLE = Qt::UserRole + 1;
inline constexpr int THUMB_ROLE = Qt::UserRole + 2;

// Kinds of card.
inline constexpr char KIND_IMG[] = "img";
inline constexpr char KIND_DIR[] = "dir";
inline constexpr char KIND_UP[] = "up";

// The navigation bar's glyphs (back, forward, up, smaller, larger), which the
// window has painted ahead with its own.
QList<GlyphLook> browser_glyphs();

// The page of list mode: folder tree, card grid and preview.
class Browser : public QWidget, public CardSource {
    Q_OBJECT
public:
    // Without a decode service of the window's, the browser makes its own.
    explicit Browser(QWidget* parent = nullptr, DecodeService* decoder = nullptr);
    ~Browser() override;

    // An empty select means none: row 0 becomes current.
    void navigate(const QString& folder, const QString& select = QString(), bool record = true);
    void back();
    void forward();
    void go_up();
    void refresh(const QString& select = QString());

    // The current card's path when it is an image, otherwise empty.
    QString current_path() const;
    // Paths of the selected image cards in row order.
    QStringList selected_images() const;
    // Publishes the three status texts through statusChanged.
    void emit_status();
    // Gives the keyboard focus to the card grid.
    void focus_grid();

    void set_thumb(int v);
    // Sets the navigation bar's glyphs again, once those served from the last
    // launch's cache proved stale.
    void renew_glyphs();

    // Controls of the window around the browser (its toolbar) that paint with
    // the browser's own bars: in the frame after the cards when the browser
    // is in the window's first frame.
    void paint_after_cards(QWidget* chrome);

    // What the cards are painted from.
    QSize card_size() const override;
    int thumb_edge() const override { return thumb; }
    const QPixmap& folder_pixmap() const override { return folder_icon; }

Q_SIGNALS:
    void imageActivated(const QString& path);
    void statusChanged(const QString& dims, const QString& sel, const QString& total);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The loader decodes only while the browser is on screen, and goes on from
    // where it stopped when it is shown again.
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // The frame that shows the browser is the costliest of all; the folder tree
    // is painted after it, once the cards in view have the thumbnails that are
    // ready, so the window keeps answering meanwhile.
    void paintEvent(QPaintEvent* e) override;

private:
    friend struct test::TestAccess;

    void _add(const QString& name, const QString& path, const QString& kind);
    // Puts up to `limit` of the cards still to come on the grid, queues their
    // thumbnails, and makes the wanted card current once it is there.
    void _add_cards(qsizetype limit);
    void _on_sorted();
    // Drops a listing still on its way: its worker's result and the cards not
    // yet on the grid.
    void _stop_listing();
    void _activate(QListWidgetItem* card);
    void _apply_grid();
    // One turn of the thumbnail loader: puts at most THUMBS_PER_TURN finished
    // thumbnails on their cards, in the order they were queued.
    void _load_some();
    void _put_on_cards();
    // Posts the loader's next turn. A posted call, not a zero timer: the event
    // loop runs such timers only when it has nothing else to do, and a launch
    // keeps it busy, so finished thumbnails would wait for the whole start-up.
    void _schedule_turn();
    // Whether thumbnails are still to go on cards while the browser is shown.
    bool _loading() const;
    bool _next_ready() const;
    // Hands queued rows to the decode service up to THUMBS_IN_FLIGHT.
    void _submit_thumbs();
    // Forgets every thumbnail queued, in flight or waiting for its turn.
    void _drop_thumbs();
    // Moves the queued rows whose cards are in view to the front; decodes of
    // cards out of view that have not started go back into the queue behind them.
    void _rerank();
    void _on_decoded(const DecodeResult& r);
    void _update_preview(QListWidgetItem* current, QListWidgetItem* previous);
    // The preview of the current card, without the status.
    void _show_preview(QListWidgetItem* current);
    // Decodes the preview of path, or takes the picture already decoded, and
    // fits it to the pane as the pane is now.
    void _request_preview(const QString& path, const QImage& decoded = QImage());
    void _note_pane_size();
    // On a screen of another pixel ratio the cards and the preview are decoded again.
    void _on_screen_changed();
    // Once the first frame is on screen and the cards in view have the
    // thumbnails that are ready, lets the held parts paint, one per frame.
    void _end_staging();
    void _maybe_release_next();
    void _release_next();
    void _release_all();
    // A held part may paint again; the tree first finds the folder it waited to show.
    void _let_paint(QWidget* w);
    // The tree may paint now: the cards out of view may decode too.
    void _on_tree_released();
    // Makes the folder shown the tree's current row, its path read and expanded.
    void _show_folder_in_tree();
    void _stop_awaiting();
    bool eventFilter(QObject* watched, QEvent* e) override;

    DecodeService* _decoder = nullptr;
    QString folder;
    QStringList history;
    int hpos = -1;
    int thumb = 120;
    // Rows waiting for a decode, those in view first.
    QList<int> _queue;
    // The pixel ratio the cards' thumbnails were decoded at.
    qreal _thumb_dpr = 0;
    // Rows handed to the decode service, in the order their thumbnails go on cards.
    QList<int> _pending;
    // Decoded thumbnails by row (null when there is none to show), waiting for their turn.
    QHash<int, QImage> _ready;
    // Thumbnail jobs in flight and their rows.
    QHash<quint64, int> _thumb_jobs;
    quint64 _preview_job = 0;
    // Where the preview job in flight leaves the picture fitted to the pane.
    std::shared_ptr<FittedPreview> _preview_fit;
    // The pane's size for the workers fitting previews, kept up to date.
    std::shared_ptr<PaneSize> _pane_size;
    bool _turn_posted = false;
    bool _paused = false;
    // Shown, and the tree waits for the first frame to be painted and for the
    // cards in view to get the thumbnails that are ready.
    bool _staging = false;
    bool _tree_waits = false;
    // The tree does not show the folder yet.
    bool _tree_behind = false;
    bool _grid_painted = false;
    // What paints after the first frame, a part per frame, first to last: the
    // window's own chrome when it is the window's first frame, the bars and
    // the preview pane, the grid's scroll bars, the tree, the tree's scroll
    // bars. Each takes a few milliseconds the first time, a scroll bar
    // mostly waiting for the helper threads of its fills.
    QList<QList<QPointer<QWidget>>> _held;
    // The leading parts held (the bars) go on whatever the cards wait for; the
    // parts after them wait for the thumbnails ready for cards in view.
    int _bars_held = 0;
    QList<QPointer<QWidget>> _chrome;
    QWidget* _navbar = nullptr;
    QWidget* _pane = nullptr;
    // What the part let go last paints on; the next part waits for that frame.
    QList<QPointer<QWidget>> _awaited;
    bool _release_queued = false;
    QTimer* _rerank_timer = nullptr;
    QPixmap folder_icon;
    // The worker sorting a large folder's listing.
    QFutureWatcher<SortedCards>* _listing = nullptr;
    // Cards waiting for their turn, how many of them are made already (the
    // last of those waiting in _made to go on the grid), and which of them to
    // make current (-1 for none).
    FolderEntries _to_add;
    qsizetype _added = 0;
    std::vector<std::unique_ptr<QListWidgetItem>> _made;
    qsizetype _wanted = -1;
    // The card the listing made current; once the user has moved away from it,
    // a wanted card that arrives later no longer takes the cursor.
    QListWidgetItem* _placed = nullptr;
    // The placed card is centred again once the grid is shown at its size.
    bool _center_placed = false;
    QTimer* _fill_timer = nullptr;

    QToolButton* b_back = nullptr;
    QToolButton* b_fwd = nullptr;
    QToolButton* b_up = nullptr;
    QToolButton* b_smaller = nullptr;
    QToolButton* b_larger = nullptr;
    QLineEdit* addr = nullptr;
    QSlider* slider = nullptr;
    // Read ahead by a launch into the folder, or made with the browser.
    std::unique_ptr<FolderTree> _folder_tree;
    QFileSystemModel* fs = nullptr;
    // The tree read ahead for the folder entered goes in the first frame with
    // the cards, its rows read, rather than after it.
    bool _tree_in_first_frame = false;
    // It did in this showing: the cards out of view wait for its scroll bars instead.
    bool _tree_with_cards = false;
    // What the tree shows of fs: the names only.
    NameColumnModel* _tree_names = nullptr;
    QTreeView* tree = nullptr;
    QListWidget* grid = nullptr;
    QSplitter* splitter = nullptr;
    PreviewLabel* preview = nullptr;
    // The tall scroll bars paint through it.
    StripPainter _strips;
};

} // namespace glimra
