// The chooser's two lists: the mounted volumes as drives, and the directory
// list with its open directory. Paths are native bytes; only the shown texts
// are decoded.
#pragma once

#include <QComboBox>
#include <QTreeWidget>

#include <string>

namespace twinlook {

// The open directory with the root and each ancestor above it, and its
// subdirectories below. Highlighting an entry leaves the open directory as
// it is; double-click or Enter opens the entry.
class DirectoryList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget* parent = nullptr);

    const std::string& path() const { return path_; }
    // Opens dir; false, with nothing changed, when it cannot be read.
    bool setPath(const std::string& dir);

signals:
    // The open directory changed.
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // No fold arrows: an entry opens, it does not fold.
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;

private:
    void openEntry(QTreeWidgetItem* item);

    std::string path_;
};

// The root paths of the mounted volumes that are valid and ready.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);

    std::string drive() const;
    // Shows the volume that holds dir; changed() is only raised by the user.
    void showDriveOf(const std::string& dir);

signals:
    // The user chose a drive (possibly the one shown).
    void changed();
};

} // namespace twinlook
