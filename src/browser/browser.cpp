#include "browser/browser.h"

#include "branding/icons.h"
#include "browser/card_delegate.h"
#include "browser/card_geometry.h"
#include "browser/listing.h"
#include "browser/name_column_model.h"
#include "browser/preview_label.h"
#include "browser/thumbnail_cache.h"
#include "browser/thumbnails.h"
#include "integration/platform.h"
#include "viewer/decode_service.h"
#include "viewer/display_color.h"
#include "viewer/paths.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>
#include <QtConcurrentRun>

#include <limits>
#include <mutex>
#include <utility>

#include <algorithm>

namespace glimra {

namespace {

QToolButton* nav_button(QWidget* parent, const GlyphLook& look, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("navbtn"));
    b->setIcon(glyph_icon(look));
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    // A button with only an icon is otherwise nameless to a screen reader.
    b->setAccessibleName(tip);
    return b;
}

QString kind_of(const QListWidgetItem* card) {
    return card->data(KIND_ROLE).toString();
}

QListWidgetItem* make_card(const QString& name, const QString& path, const QString& kind) {
    auto* card = new QListWidgetItem(name);
    card->setData(PATH_ROLE, path);
    card->setData(KIND_ROLE, kind);
    card->setToolTip(path);
    return card;
}

} // namespace

// The pane's size as the worker fitting a preview takes it: the pane may be
// laid out while the picture decodes, as it is on a launch into a folder.
struct PaneSize {
    std::mutex lock;
    QSize label;
    qreal dpr = 1;
};

QList<GlyphLook> browser_glyphs() {
    const auto look = [](char16_t glyph, const QString& fallback,
                         const QStringList& theme_names = {}) {
        GlyphLook l;
        l.glyph = QString(QChar(glyph));
        l.text_fallback = fallback;
        l.theme_names = theme_names;
        return l;
    };
    return {look(0xE72B, QStringLiteral("←")), look(0xE72A, QStringLiteral("→")),
            look(0xE74A, QStringLiteral("↑")),
            look(0xE71F, QStringLiteral("-"), {QStringLiteral("list-remove")}),
            look(0xE8A3, QStringLiteral("+"), {QStringLiteral("list-add")})};
}

Browser::Browser(QWidget* parent, DecodeService* decoder)
    : QWidget(parent)
    , _decoder(decoder ? decoder : new DecodeService(this))
    , _pane_size(std::make_shared<PaneSize>()) {
    _rerank_timer = new QTimer(this);
    _rerank_timer->setSingleShot(true);
    _rerank_timer->setInterval(0);
    connect(_rerank_timer, &QTimer::timeout, this, [this] {
        _rerank();
        _submit_thumbs();
        _schedule_turn();
    });
    connect(_decoder, &DecodeService::finished, this, &Browser::_on_decoded);
    _fill_timer = new QTimer(this);
    _fill_timer->setInterval(0);
    connect(_fill_timer, &QTimer::timeout, this, [this] { _add_cards(CARDS_PER_TURN); });
    folder_icon = QFileIconProvider().icon(QFileIconProvider::Folder).pixmap(QSize(40, 40));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* navbar = new QWidget(this);
    _navbar = navbar;
    navbar->setObjectName(QStringLiteral("navbar"));
    auto* nav = new QHBoxLayout(navbar);
    nav->setContentsMargins(6, 3, 6, 3);
    nav->setSpacing(2);
    const QList<GlyphLook> glyphs = browser_glyphs();
    b_back = nav_button(navbar, glyphs[0], QStringLiteral("뒤로 (Alt+←)"));
    b_fwd = nav_button(navbar, glyphs[1], QStringLiteral("앞으로 (Alt+→)"));
    b_up = nav_button(navbar, glyphs[2], QStringLiteral("상위 폴더 (Backspace)"));
    connect(b_back, &QToolButton::clicked, this, &Browser::back);
    connect(b_fwd, &QToolButton::clicked, this, &Browser::forward);
    connect(b_up, &QToolButton::clicked, this, &Browser::go_up);
    auto* addr_label = new QLabel(QStringLiteral("주소(&D)"), navbar);
    addr_label->setContentsMargins(10, 0, 4, 0);
    addr = new QLineEdit(navbar);
    addr->setObjectName(QStringLiteral("addr"));
    addr_label->setBuddy(addr);
    connect(addr, &QLineEdit::returnPressed, this,
            [this] { navigate(clean_address(addr->text())); });

    b_smaller = nav_button(navbar, glyphs[3], QStringLiteral("작게"));
    slider = new QSlider(Qt::Horizontal, navbar);
    slider->setRange(72, THUMB_MAX);
    slider->setValue(thumb);
    slider->setFixedWidth(110);
    slider->setAccessibleName(QStringLiteral("썸네일 크기"));
    b_larger = nav_button(navbar, glyphs[4], QStringLiteral("크게"));
    // Connected after the start value is set, so building calls no set_thumb.
    connect(slider, &QSlider::valueChanged, this, &Browser::set_thumb);
    connect(b_smaller, &QToolButton::clicked, this,
            [this] { slider->setValue(slider->value() - 24); });
    connect(b_larger, &QToolButton::clicked, this,
            [this] { slider->setValue(slider->value() + 24); });

    nav->addWidget(b_back);
    nav->addWidget(b_fwd);
    nav->addWidget(b_up);
    nav->addWidget(addr_label);
    nav->addWidget(addr, 1);
    nav->addSpacing(10);
    nav->addWidget(b_smaller);
    nav->addWidget(slider);
    nav->addWidget(b_larger);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(3);

    _folder_tree = take_folder_tree_ahead();
    if (!_folder_tree)
        _folder_tree = std::make_unique<FolderTree>();
    _folder_tree->show_icons();
    fs = _folder_tree->model();
    tree = new QTreeView(splitter);
    tree->setObjectName(QStringLiteral("tree"));
    _tree_names = new NameColumnModel(this);
    _tree_names->setSourceModel(fs);
    tree->setModel(_tree_names);
    tree->setHeaderHidden(true);
    // Every row has the same height; the tree then measures one instead of
    // each of the hundreds of folders a place like /tmp holds.
    tree->setUniformRowHeights(true);
    tree->setAccessibleName(QStringLiteral("폴더 트리"));
    connect(tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        navigate(fs->filePath(_tree_names->mapToSource(index)));
    });

    grid = new QListWidget(splitter);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setAccessibleName(QStringLiteral("썸네일 목록"));
    grid->setViewMode(QListView::IconMode);
    grid->setResizeMode(QListView::Adjust);
    grid->setMovement(QListView::Static);
    grid->setUniformItemSizes(true);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setMouseTracking(true);
    grid->setItemDelegate(new CardDelegate(this, this));
    grid->viewport()->installEventFilter(this);
    _apply_grid();
    connect(grid, &QListWidget::itemActivated, this, &Browser::_activate);
    connect(grid, &QListWidget::itemSelectionChanged, this, &Browser::emit_status);
    connect(grid, &QListWidget::currentItemChanged, this, &Browser::_update_preview);
    // Scrolling, End and resizing bring other cards into view: they go first.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, _rerank_timer,
            qOverload<>(&QTimer::start));
    _strips.watch(grid->verticalScrollBar());
    _strips.watch(tree->verticalScrollBar());

    auto* pane = new QWidget(splitter);
    _pane = pane;
    pane->setObjectName(QStringLiteral("previewPane"));
    auto* pane_layout = new QVBoxLayout(pane);
    pane_layout->setContentsMargins(4, 4, 4, 4);
    pane_layout->setSpacing(0);
    auto* tab = new QLabel(QStringLiteral("미리보기"), pane);
    tab->setObjectName(QStringLiteral("pvtab"));
    pane_layout->addWidget(tab, 0, Qt::AlignLeft);
    preview = new PreviewLabel();
    pane_layout->addWidget(preview, 1);
    preview->installEventFilter(this);

    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 900, 290});

    outer->addWidget(navbar);
    outer->addWidget(splitter, 1);

    new QShortcut(QKeySequence(Qt::Key_Backspace), grid, this, &Browser::go_up, Qt::WidgetShortcut);
    new QShortcut(QKeySequence(QStringLiteral("Alt+Left")), this, this, &Browser::back,
                  Qt::WidgetWithChildrenShortcut);
    new QShortcut(QKeySequence(QStringLiteral("Alt+Right")), this, this, &Browser::forward,
                  Qt::WidgetWithChildrenShortcut);
    new QShortcut(QKeySequence(QStringLiteral("Alt+Up")), this, this, &Browser::go_up,
                  Qt::WidgetWithChildrenShortcut);
}

Browser::~Browser() {
    _folder_tree.reset();
}

void Browser::navigate(const QString& target, const QString& select_, bool record) {
    // Callers pass our own fields (the folder being left, a history entry), which
    // change below; work on copies.
    const QString select = select_;
    if (target.isEmpty())
        return;
    const QString path = normalize_path(target);
    if (!QFileInfo(path).isDir()) {
        addr->setText(folder);
        return;
    }
    if (record && !same_folder(path, folder)) {
        history.erase(history.begin() + (hpos + 1), history.end());
        history << path;
        hpos = int(history.size()) - 1;
    }
    // Only a launch's first folder is read ahead.
    _tree_in_first_frame = !_folder_tree->read_ahead().isEmpty() && folder.isEmpty() &&
                           !isVisible() && same_folder(path, _folder_tree->read_ahead());
    folder = path;
    addr->setText(path);
    // Finding the folder in the tree reads every folder of its path; while
    // the browser is off screen or the tree waits for the cards' first frame,
    // that waits too.
    _tree_behind = true;
    if (isVisible() && tree->updatesEnabled())
        _show_folder_in_tree();
    refresh(select);
    b_back->setEnabled(hpos > 0);
    b_fwd->setEnabled(hpos < history.size() - 1);
    b_up->setEnabled(!parent_path(folder).isEmpty());
}

void Browser::renew_glyphs() {
    const QList<GlyphLook> glyphs = browser_glyphs();
    const QList<QToolButton*> buttons{b_back, b_fwd, b_up, b_smaller, b_larger};
    for (qsizetype i = 0; i < buttons.size(); ++i)
        buttons[i]->setIcon(glyph_icon(glyphs[i]));
}

void Browser::_show_folder_in_tree() {
    _tree_behind = false;
    const QModelIndex node =
        _tree_names->mapFromSource(fs->index(QDir::fromNativeSeparators(folder)));
    if (node.isValid()) {
        tree->setCurrentIndex(node);
        tree->expand(node);
        tree->scrollTo(node);
    }
}

void Browser::back() {
    if (hpos <= 0)
        return;
    const QString left = folder;
    --hpos;
    navigate(history[hpos], left, false);
}

void Browser::forward() {
    if (hpos >= history.size() - 1)
        return;
    ++hpos;
    navigate(history[hpos], QString(), false);
}

void Browser::go_up() {
    const QString parent = parent_path(folder);
    if (parent.isEmpty() || parent == folder)
        return;
    navigate(parent, folder, true);
}

void Browser::refresh(const QString& select) {
    _stop_listing();
    {
        // The status and the preview are brought up to date once the cards are in.
        const QSignalBlocker quiet(grid);
        grid->clear();
        _drop_thumbs();
        preview->set_source(QPixmap());
        const QString parent = parent_path(folder);
        if (!parent.isEmpty())
            _add(QStringLiteral(".."), parent, QLatin1String(KIND_UP));
    }
    _thumb_dpr = grid->devicePixelRatioF();
    QList<FolderEntry> listed = list_folder(folder).entries;
    if (listed.size() <= LISTED_AT_ONCE) {
        _to_add = folder_cards(folder, listed);
        _wanted = find_card(folder, _to_add, select);
        _add_cards(std::numeric_limits<qsizetype>::max());
        return;
    }
    // Sorting 100,000 names alone would hold the window for a good part of a
    // second; the parent card stands current meanwhile.
    _listing = new QFutureWatcher<SortedCards>(this);
    connect(_listing, &QFutureWatcherBase::finished, this, &Browser::_on_sorted);
    _listing->setFuture(QtConcurrent::run([where = folder, listed = std::move(listed), select] {
        SortedCards sorted;
        sorted.cards = folder_cards(where, listed);
        sorted.selected = find_card(where, sorted.cards, select);
        return sorted;
    }));
    // Only now, with the listing under way: making the card current reports
    // the status, whose total must not count a folder not yet sorted.
    if (grid->count() > 0) {
        grid->setCurrentRow(0);
        _placed = grid->item(0);
    }
    emit_status();
}

void Browser::_on_sorted() {
    const SortedCards sorted = _listing->result();
    _listing->deleteLater();
    _listing = nullptr;
    _to_add = sorted.cards;
    _wanted = sorted.selected;
    _add_cards(CARDS_PER_TURN);
}

void Browser::_add_cards(qsizetype limit) {
    const qsizetype folders = _to_add.folders.size();
    const qsizetype total = folders + _to_add.images.size();
    const qsizetype end = total - _added > limit ? _added + limit : total;
    const int first_row = grid->count();
    // Made off the grid, where setting a card's data costs no signals.
    for (; _added < end; ++_added) {
        const bool is_folder = _added < folders;
        const QString& name =
            is_folder ? _to_add.folders[_added] : _to_add.images[_added - folders];
        _made.emplace_back(make_card(name, join_path(folder, name),
                                     QLatin1String(is_folder ? KIND_DIR : KIND_IMG)));
    }
    if (cards_due(first_row, qsizetype(_made.size()), _added == total)) {
        // One status and one preview update at the end instead of one per card.
        const QSignalBlocker quiet(grid);
        for (std::unique_ptr<QListWidgetItem>& card : _made)
            grid->addItem(card.release());
        _made.clear();
    }
    const qsizetype on_grid = _added - qsizetype(_made.size());
    if (on_grid == total) {
        _fill_timer->stop();
        _to_add = FolderEntries();
        _added = 0;
    } else {
        if (!_fill_timer->isActive())
            _fill_timer->start();
        if (grid->count() == first_row)
            return;
    }
    for (int row = first_row; row < grid->count(); ++row)
        _queue << row;

    const int up = grid->count() > 0 && kind_of(grid->item(0)) == QLatin1String(KIND_UP);
    int row = -1;
    if (_wanted >= 0 && _wanted < on_grid) {
        if (grid->currentItem() == _placed)
            row = up + int(_wanted);
        _wanted = -1;
    } else if (!grid->currentItem() && grid->count() > 0) {
        row = 0;
    }
    if (row >= 0) {
        const QListWidgetItem* was = grid->currentItem();
        {
            // The status goes out once below rather than for each of the
            // grid's signals, each reading the current image's header.
            const QSignalBlocker quiet(grid);
            // Plain setCurrentRow would leave the parent card selected beside it.
            grid->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        }
        if (grid->currentItem() != was)
            _show_preview(grid->currentItem());
        _placed = grid->item(row);
        grid->scrollToItem(_placed, QAbstractItemView::PositionAtCenter);
        // Off screen the grid is not laid out at its size yet, and the card
        // was centred in a grid of another width: once shown, it is again.
        _center_placed = !isVisible();
    }
    if (!_fill_timer->isActive())
        _wanted = -1;
    _submit_thumbs();
    _schedule_turn();
    emit_status();
}

void Browser::_stop_listing() {
    if (_listing) {
        _listing->disconnect(this);
        _listing->deleteLater();
        _listing = nullptr;
    }
    _fill_timer->stop();
    _to_add = FolderEntries();
    _added = 0;
    _made.clear();
    _wanted = -1;
    _placed = nullptr;
}

QString Browser::current_path() const {
    const QListWidgetItem* card = grid->currentItem();
    if (!card || kind_of(card) != QLatin1String(KIND_IMG))
        return {};
    return card->data(PATH_ROLE).toString();
}

QStringList Browser::selected_images() const {
    QList<QListWidgetItem*> cards = grid->selectedItems();
    std::sort(cards.begin(), cards.end(), [this](QListWidgetItem* a, QListWidgetItem* b) {
        return grid->row(a) < grid->row(b);
    });
    QStringList paths;
    for (const QListWidgetItem* card : cards)
        if (kind_of(card) == QLatin1String(KIND_IMG))
            paths << card->data(PATH_ROLE).toString();
    return paths;
}

void Browser::emit_status() {
    int count = 0;
    qint64 bytes = 0;
    for (const QListWidgetItem* card : grid->selectedItems()) {
        const QString kind = kind_of(card);
        if (kind == QLatin1String(KIND_UP))
            continue;
        ++count;
        if (kind == QLatin1String(KIND_IMG))
            bytes += QFileInfo(card->data(PATH_ROLE).toString()).size();
    }
    const QString current = current_path();
    const bool has_up = grid->count() > 0 && kind_of(grid->item(0)) == QLatin1String(KIND_UP);
    // While a large folder fills, the total already counts the cards to come;
    // while it is still being sorted the total is not known, and stays empty.
    const qsizetype to_come =
        _to_add.folders.size() + _to_add.images.size() - _added + qsizetype(_made.size());
    const QString total =
        _listing ? QString() : total_text(grid->count() - int(has_up) + int(to_come));
    Q_EMIT statusChanged(current.isEmpty() ? QString() : image_bits(current),
                         selection_text(count, bytes), total);
}

void Browser::keyPressEvent(QKeyEvent* e) {
    // The grid activates the card on Enter and lets the key go on; by the time it
    // reached the window, that would be in view mode and go full screen.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Browser::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    _paused = false;
    if (QWindow* w = window()->windowHandle())
        connect(w, &QWindow::screenChanged, this, &Browser::_on_screen_changed,
                Qt::UniqueConnection);
    _on_screen_changed();
    if (std::exchange(_center_placed, false) && _placed && _placed == grid->currentItem())
        grid->scrollToItem(_placed, QAbstractItemView::PositionAtCenter);
    _submit_thumbs();
    _schedule_turn();
    if (!_staging) {
        // What a hide left held goes first.
        _release_all();
        _staging = true;
        _tree_waits = true;
        _grid_painted = false;
        _tree_with_cards = std::exchange(_tree_in_first_frame, false) && _tree_behind;
        // Held explicitly, so each stays held when its parent is let paint.
        // A launch's tree was read meanwhile: it and the preview pane are
        // then in the first frame, which shows all the pictures it can.
        if (_tree_with_cards)
            _held = {{_navbar},
                     {grid->verticalScrollBar(), grid->horizontalScrollBar()},
                     {tree->verticalScrollBar(), tree->horizontalScrollBar()}};
        else
            _held = {{_navbar, _pane},
                     {grid->verticalScrollBar(), grid->horizontalScrollBar()},
                     {tree},
                     {tree->verticalScrollBar(), tree->horizontalScrollBar()}};
        if (_tree_with_cards) {
            // Found while its model holds the folder's path alone, as when
            // found later, so it scrolls as it would then; then filled.
            _show_folder_in_tree();
            _folder_tree->take_read(QDeadlineTimer(TREE_READ_WAIT_MS));
            // Laid out now, the tree shows its scroll bar before the first
            // frame; laid out as it paints, it would show it a frame later and
            // paint all its rows again, narrower.
            tree->doItemsLayout();
        }
        _bars_held = 1;
        // Chrome already on screen would only be painted again.
        const QWindow* shown = window()->windowHandle();
        if (!_chrome.isEmpty() && (!shown || !shown->isExposed())) {
            _held.prepend(_chrome);
            ++_bars_held;
        }
        for (const QList<QPointer<QWidget>>& part : std::as_const(_held))
            for (QWidget* w : part)
                w->setUpdatesEnabled(false);
        // The window is not on screen yet: thumbnails already read (from the
        // cache, mostly) go on their cards before its first frame.
        _decoder->deliver_done(DecodePurpose::Thumb);
        if (_tree_with_cards)
            _decoder->deliver_done(DecodePurpose::Preview);
        // Should no frame come (a window kept off screen), they paint anyway.
        QTimer::singleShot(100, this, &Browser::_end_staging);
    }
}

void Browser::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    if (_staging)
        QTimer::singleShot(0, this, &Browser::_end_staging);
}

void Browser::_end_staging() {
    if (!_staging)
        return;
    _staging = false;
    QTimer::singleShot(300, this, &Browser::_release_all);
    _maybe_release_next();
}

void Browser::_maybe_release_next() {
    if (_held.isEmpty() || _staging || !_grid_painted || !_awaited.isEmpty() || _release_queued)
        return;
    // The rest waits while cards in view have thumbnails ready to go on.
    if (_bars_held == 0 && _next_ready()) {
        const QListWidgetItem* card = grid->item(_pending.first());
        if (card && grid->visualItemRect(card).intersects(grid->viewport()->rect()))
            return;
    }
    _release_queued = true;
    QTimer::singleShot(0, this, &Browser::_release_next);
}

void Browser::_release_next() {
    _release_queued = false;
    if (_held.isEmpty())
        return;
    _bars_held = std::max(0, _bars_held - 1);
    for (QWidget* w : _held.takeFirst()) {
        if (!w)
            continue;
        _let_paint(w);
        if (w->isVisible()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(w);
            QWidget* painted = area ? area->viewport() : w;
            painted->installEventFilter(this);
            _awaited << painted;
        }
    }
    _on_tree_released();
    // With nothing of it on screen, the next part need not wait for a frame.
    _maybe_release_next();
}

void Browser::_release_all() {
    _bars_held = 0;
    _stop_awaiting();
    while (!_held.isEmpty()) {
        for (QWidget* w : _held.takeFirst())
            if (w)
                _let_paint(w);
    }
    _on_tree_released();
}

void Browser::_let_paint(QWidget* w) {
    w->setUpdatesEnabled(true);
    if (w == tree && _tree_behind)
        _show_folder_in_tree();
}

void Browser::_on_tree_released() {
    const QWidget* last =
        _tree_with_cards ? static_cast<QWidget*>(tree->verticalScrollBar()) : tree;
    if (!_tree_waits || !last->updatesEnabled())
        return;
    _tree_waits = false;
    _submit_thumbs();
}

void Browser::_stop_awaiting() {
    for (QWidget* w : std::as_const(_awaited))
        if (w && w != grid->viewport())
            w->removeEventFilter(this);
    _awaited.clear();
}

void Browser::_note_pane_size() {
    const std::lock_guard<std::mutex> now(_pane_size->lock);
    _pane_size->label = preview->size();
    _pane_size->dpr = preview->devicePixelRatioF();
}

bool Browser::eventFilter(QObject* watched, QEvent* e) {
    if (watched == preview && e->type() == QEvent::Resize)
        _note_pane_size();
    if (e->type() == QEvent::Paint && !_held.isEmpty()) {
        if (watched == grid->viewport())
            _grid_painted = true;
        // The part let go last has painted: the next may go.
        if (_awaited.contains(watched))
            _stop_awaiting();
        _maybe_release_next();
    }
    return QWidget::eventFilter(watched, e);
}

void Browser::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    _paused = true;
    // Decodes that have not started go back to the front of the queue; those
    // running finish and wait for their turn.
    QList<int> back;
    for (auto it = _thumb_jobs.begin(); it != _thumb_jobs.end();) {
        if (_decoder->withdraw(it.key())) {
            back << it.value();
            it = _thumb_jobs.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(back.begin(), back.end(),
              [this](int a, int b) { return _pending.indexOf(a) < _pending.indexOf(b); });
    for (int row : std::as_const(back))
        _pending.removeOne(row);
    _queue = back + _queue;
}

void Browser::focus_grid() {
    grid->setFocus();
}

void Browser::_add(const QString& name, const QString& path, const QString& kind) {
    grid->addItem(make_card(name, path, kind));
}

void Browser::_activate(QListWidgetItem* card) {
    if (!card)
        return;
    const QString kind = kind_of(card);
    if (kind == QLatin1String(KIND_UP))
        go_up();
    else if (kind == QLatin1String(KIND_DIR))
        navigate(card->data(PATH_ROLE).toString());
    else
        Q_EMIT imageActivated(card->data(PATH_ROLE).toString());
}

QSize Browser::card_size() const {
    return card_size_for(thumb);
}

void Browser::_apply_grid() {
    grid->setGridSize(grid_cell_for(thumb));
}

void Browser::paint_after_cards(QWidget* chrome) {
    if (chrome && !_chrome.contains(chrome))
        _chrome << chrome;
}

void Browser::set_thumb(int v) {
    thumb = v;
    _apply_grid();
}

void Browser::_drop_thumbs() {
    _queue.clear();
    _pending.clear();
    _ready.clear();
    for (auto it = _thumb_jobs.cbegin(); it != _thumb_jobs.cend(); ++it)
        _decoder->cancel(it.key());
    _thumb_jobs.clear();
}

void Browser::_submit_thumbs() {
    const qreal dpr = grid->devicePixelRatioF();
    const QColorSpace display = display_color_space(this);
    const QString cache = thumbnail_cache_root();
    const int in_flight = std::max(THUMBS_IN_FLIGHT, 2 * _decoder->threads());
    // Until the tree may paint, the decodes of the cards in view have the
    // threads, and the window its turns, to themselves. They lead the queue
    // (once reranked, should the grid have scrolled), so the look stops after
    // a few others: a folder of 100,000 would otherwise be measured per result.
    const bool view_only = _tree_waits && grid->isVisible();
    const QRect shown = grid->viewport()->rect();
    for (qsizetype i = 0; !_paused && _thumb_jobs.size() < in_flight && i < _queue.size();) {
        const int row = _queue[i];
        const QListWidgetItem* card = grid->item(row);
        if (card && view_only && !grid->visualItemRect(card).intersects(shown)) {
            if (++i >= in_flight)
                break;
            continue;
        }
        _queue.removeAt(i);
        if (!card)
            continue;
        const bool folder_card = kind_of(card) != QLatin1String(KIND_IMG);
        DecodeRequest request{card->data(PATH_ROLE).toString(), DecodePurpose::Thumb, {}, row};
        request.work = [folder_card, dpr, display, cache](const QString& path) {
            // A folder stands for itself with its first image, found in the worker too.
            const QString picture = folder_card ? first_image(path) : path;
            Decoded d;
            if (!picture.isEmpty())
                d.image = cached_thumb_image(cache, picture, THUMB_MAX, dpr, display);
            return d;
        };
        _thumb_jobs.insert(_decoder->submit(request), row);
        _pending << row;
    }
}

void Browser::_rerank() {
    if (_queue.isEmpty())
        return;
    const QRect shown = grid->viewport()->rect();
    const auto in_view_now = [&](int row) {
        const QListWidgetItem* card = grid->item(row);
        return card && grid->visualItemRect(card).intersects(shown);
    };
    QList<int> in_view, rest;
    for (int row : std::as_const(_queue))
        (in_view_now(row) ? in_view : rest) << row;
    if (in_view.isEmpty())
        return;
    // Cards scrolled past would otherwise hold the threads the new view needs.
    QList<int> back;
    for (auto it = _thumb_jobs.begin(); it != _thumb_jobs.end();) {
        if (!in_view_now(it.value()) && _decoder->withdraw(it.key())) {
            back << it.value();
            it = _thumb_jobs.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(back.begin(), back.end());
    for (int row : std::as_const(back))
        _pending.removeOne(row);
    _queue = in_view + back + rest;
}

void Browser::_on_decoded(const DecodeResult& r) {
    if (r.request.purpose == DecodePurpose::Preview) {
        if (r.id != _preview_job)
            return;
        _preview_job = 0;
        const std::shared_ptr<FittedPreview> fitted = std::move(_preview_fit);
        if (r.request.path != current_path())
            return;
        // Laid out since it was asked for: fitted again off this thread, the
        // card's thumbnail standing in meanwhile.
        if (!r.decoded.image.isNull() && fitted && !preview->fits(*fitted)) {
            _request_preview(r.request.path, r.decoded.image);
            return;
        }
        preview->set_source(thumb_pixmap(r.decoded.image, PREVIEW_MAX),
                            fitted ? *fitted : FittedPreview());
        return;
    }
    const auto it = _thumb_jobs.find(r.id);
    if (r.request.purpose != DecodePurpose::Thumb || it == _thumb_jobs.end())
        return;
    _ready.insert(it.value(), r.decoded.image);
    _thumb_jobs.erase(it);
    _submit_thumbs();
    // Until the grid's first frame, results come in before the window is
    // exposed, and a turn posted now would run only after that frame: each is
    // put on its card at once, so the first frame already shows them.
    if (!_paused && _staging && !_grid_painted)
        _put_on_cards();
    if (_next_ready())
        _schedule_turn();
}

bool Browser::_next_ready() const {
    return !_pending.isEmpty() && _ready.contains(_pending.first());
}

bool Browser::_loading() const {
    return !_paused && (!_pending.isEmpty() || !_queue.isEmpty());
}

void Browser::_schedule_turn() {
    if (_paused || _turn_posted)
        return;
    _turn_posted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _turn_posted = false;
            if (!_paused)
                _load_some();
        },
        Qt::QueuedConnection);
}

void Browser::_load_some() {
    _put_on_cards();
    _maybe_release_next();
    // The decode that finishes the next thumbnail posts the turn after that.
    if (_next_ready())
        _schedule_turn();
}

void Browser::_put_on_cards() {
    for (int i = 0; i < THUMBS_PER_TURN; ++i) {
        // Thumbnails go on cards in the order they were queued.
        if (!_next_ready())
            return;
        const int row = _pending.takeFirst();
        const QImage image = _ready.take(row);
        QListWidgetItem* card = grid->item(row);
        if (!card || image.isNull())
            continue;
        const QPixmap pm = thumb_pixmap(image, THUMB_MAX);
        card->setData(THUMB_ROLE, pm);
        // The preview still waiting for its own decode shows the card's thumbnail meanwhile.
        if (_preview_job && card == grid->currentItem())
            preview->set_source(pm);
    }
}

void Browser::_on_screen_changed() {
    if (_thumb_dpr == 0 || grid->devicePixelRatioF() == _thumb_dpr)
        return;
    _thumb_dpr = grid->devicePixelRatioF();
    _drop_thumbs();
    for (int row = 0; row < grid->count(); ++row)
        if (kind_of(grid->item(row)) != QLatin1String(KIND_UP))
            _queue << row;
    _rerank();
    _submit_thumbs();
    _schedule_turn();
    _update_preview(grid->currentItem(), nullptr);
}

void Browser::_update_preview(QListWidgetItem* current, QListWidgetItem*) {
    _show_preview(current);
    emit_status();
}

void Browser::_show_preview(QListWidgetItem* current) {
    if (_preview_job) {
        _decoder->cancel(_preview_job);
        _preview_job = 0;
    }
    if (current && kind_of(current) == QLatin1String(KIND_IMG)) {
        // The card's thumbnail stands in until the preview's own decode is in.
        preview->set_source(current->data(THUMB_ROLE).value<QPixmap>());
        _request_preview(current->data(PATH_ROLE).toString());
    } else {
        preview->set_source(QPixmap());
    }
}

void Browser::_request_preview(const QString& path, const QImage& decoded) {
    const qreal dpr = preview->devicePixelRatioF();
    _note_pane_size();
    const QColorSpace display = display_color_space(this);
    const QString cache = thumbnail_cache_root();
    auto fitted = std::make_shared<FittedPreview>();
    DecodeRequest request{path, DecodePurpose::Preview, {}, 0};
    // Scaling the picture to the pane would hold the window a few milliseconds:
    // the worker does it for the pane's size once decoded, written before it reports.
    request.work = [dpr, pane = _pane_size, display, cache, decoded, fitted](const QString& p) {
        Decoded d;
        d.image =
            decoded.isNull() ? cached_thumb_image(cache, p, PREVIEW_MAX, dpr, display) : decoded;
        if (!d.image.isNull()) {
            QImage source = d.image;
            source.setDevicePixelRatio(thumb_ratio(source.size(), PREVIEW_MAX));
            std::unique_lock<std::mutex> now(pane->lock);
            const QSize label = pane->label;
            const qreal ratio = pane->dpr;
            now.unlock();
            *fitted = PreviewLabel::fit(source, label, ratio);
        }
        return d;
    };
    _preview_fit = fitted;
    _preview_job = _decoder->submit(request);
}

} // namespace glimra
