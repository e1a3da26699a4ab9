#pragma once

#include "engine/api/plugins/file_drop.h"
#include "kit/core/observable.h"
#include "kit/widgets/animation.h"
#include "services/library/personal_wallpaper_model.h"
#include "services/settings/app_localizations.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace app::kit {
class TextLabel;
class VirtualGrid;
} // namespace app::kit

namespace app::catalogue {

class WallpaperCard;

// The first cell of My Wallpapers: a 16:9 box with an import glyph, "Import Wallpaper" and the drop line. It takes
// the accent colour while files are dragged over it (200 ms); a click asks for files.
class ImportTile : public QWidget {
    Q_OBJECT
public:
    static const services::LocalizedText kTitle;
    static const services::LocalizedText kLine;

    explicit ImportTile(const kit::Observable<bool>& dragging, QWidget* parent = nullptr);

    // The 16:9 box at the top of the tile's cell.
    [[nodiscard]] QRectF boxRect() const;
    // 0 normal .. 1 while files are dragged over it.
    [[nodiscard]] double dragHighlight() const { return m_highlight.value(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const kit::Observable<bool>& m_dragging;
    kit::Animation m_highlight{0.0};
};

// "My Wallpapers" of the library page: the heading and a grid as tall as its rows (it scrolls with the page) of the
// import tile followed by the user's imported files in the library's sort order. Files dropped on the tile or
// chosen with the file dialog are imported (accepted types only, in order); a tap on an import sets it as the
// wallpaper, a long press, a right click or its hover delete button asks to forget it.
class PersonalWallpaperSection : public QWidget {
    Q_OBJECT
public:
    static const services::LocalizedText kHeading;

    explicit PersonalWallpaperSection(QWidget* parent = nullptr);
    ~PersonalWallpaperSection() override;

    [[nodiscard]] const kit::Observable<bool>& isDragging() const { return m_isDragging; }
    [[nodiscard]] kit::VirtualGrid* grid() const { return m_grid; }
    // The import tile while its cell is made (null when scrolled far away).
    [[nodiscard]] ImportTile* importTile() const;
    // The card of the import at `position` of the shown order (0 = the first import), when made.
    [[nodiscard]] WallpaperCard* cardAt(int position) const;
    // The imports as shown, in order.
    [[nodiscard]] const std::vector<services::PersonalWallpaperModel>& shownImports() const { return m_imports; }

    // What a tap on an import runs: the monitor question when there are several, then the apply of its file. An
    // import whose file is gone is forgotten instead.
    static QCoro::Task<> apply(QPointer<QWidget> context, services::PersonalWallpaperModel import);
    // The remove question over the window; "Remove" forgets the import (the file stays).
    static QCoro::Task<> confirmRemove(QPointer<QWidget> context, QString importId);
    // The file dialog with the accepted types, then the chosen files imported in order.
    QCoro::Task<> browse();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void bindCell(QWidget* cell, int index);
    void listenForDrops();
    [[nodiscard]] bool hitsTile(engine::FileDrop::Point at) const;
    void setDragging(bool dragging);

    kit::Observable<bool> m_isDragging{false};
    kit::TextLabel* m_heading = nullptr;
    kit::VirtualGrid* m_grid = nullptr;
    std::vector<services::PersonalWallpaperModel> m_imports;
    engine::FileDrop* m_drop = nullptr;
    engine::FileDrop::ListenerId m_dropId = 0;
};

} // namespace app::catalogue
