/*
 * Fills a tree with the open directory, its ancestors and its subdirectories, and a combo box with
 * the roots of usable volumes. Entries keep their path as native bytes beside the decoded text,
 * and only those bytes are used to open or match a directory. Double-click and Enter both pass an
 * entry's bytes to setPath, which rebuilds the whole tree and signals only when the path differs.
 */
#include "ui/directory_lists.h"

#include "core/file_services.h"
#include "selection/target_directory.h"
#include "ui/accessibility.h"
#include "ui/look.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>
#include <filesystem>
#include <set>

namespace twinlook {

namespace {

constexpr int kPathRole = Qt::UserRole;

std::string pathOf(const QTreeWidgetItem* item) {
    return item->data(0, kPathRole).toByteArray().toStdString();
}

QTreeWidgetItem* makeEntry(const std::string& path, const QString& text, const QIcon& icon) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setIcon(0, icon);
    item->setData(0, kPathRole, QByteArray::fromStdString(path));
    return item;
}

// True when dir is root or lies below it.
bool isWithin(const std::string& dir, const std::string& root) {
    // For "/" the test below would fail: in "/home" the character after the root is 'h', not a
    // separator.
    if (root.size() == 1) {
        return true;
    }
    // A matching prefix is not enough: "/mnt/data2" starts with "/mnt/data", but its character 9
    // is '2', so it lies outside.
    return dir.compare(0, root.size(), root) == 0 &&
           (dir.size() == root.size() || dir[root.size()] == kSeparator);
}

} // namespace

DirectoryList::DirectoryList(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    // Assistive tools still read the hidden header.
    setHeaderLabels({tr("Directory")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(fontMetrics().height() / 2 + 4);
    setUniformRowHeights(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { openEntry(item); });
}

bool DirectoryList::setPath(const std::string& dir) {
    const std::string plain = plainDirectory(dir);
    // Read before the tree is cleared, so that a failure keeps the old entries and path_.
    const std::optional<std::vector<std::string>> subdirectories = listSubdirectories(plain);
    if (!subdirectories) {
        return false;
    }
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem* current = nullptr;
    for (const std::string& ancestor : directoryChain(plain)) {
        // The root has an empty filename and is shown by its whole path instead.
        const std::string name = std::filesystem::path(ancestor).filename().native();
        QTreeWidgetItem* item =
            makeEntry(ancestor, shownName(name.empty() ? ancestor : name), openIcon);
        if (current == nullptr) {
            addTopLevelItem(item);
        } else {
            current->addChild(item);
        }
        current = item;
    }
    for (const std::string& name : *subdirectories) {
        current->addChild(makeEntry(withSeparator(plain) + name, shownName(name), closedIcon));
    }
    expandAll();
    setCurrentItem(current);
    scrollToItem(current);
    // Compared before path_ is overwritten, and signalled after, so a slot that calls path() gets
    // the new directory. Opening the same directory again refreshes the entries silently.
    const bool moved = plain != path_;
    path_ = plain;
    if (moved) {
        emit changed();
    }
    return true;
}

void DirectoryList::drawBranches(QPainter*, const QRect&, const QModelIndex&) const {}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openEntry(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void DirectoryList::openEntry(QTreeWidgetItem* item) {
    // An entry that cannot be read leaves the list where it is.
    if (item != nullptr) {
        // pathOf returns a copy, which is needed because setPath deletes this item when it clears
        // the tree.
        setPath(pathOf(item));
    }
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    keepListName(this);
    // The set drops roots mounted more than once and sorts the rest; the root directory is listed
    // even if no volume reports it.
    std::set<std::string> roots{std::string(1, kSeparator)};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const std::string root = toNativeBytes(volume.rootPath());
        std::error_code ec;
        if (volume.isValid() && volume.isReady() && std::filesystem::is_directory(root, ec)) {
            roots.insert(root);
        }
    }
    for (const std::string& root : roots) {
        addItem(fromNativeBytes(root), QByteArray::fromStdString(root));
    }
    // Any choice counts, also of the volume already shown: on a system where
    // most directories live on "/", choosing "/" is how one gets to the root.
    connect(this, &QComboBox::activated, this, &DriveList::changed);
}

std::string DriveList::drive() const {
    return currentData().toByteArray().toStdString();
}

void DriveList::showDriveOf(const std::string& dir) {
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < count(); ++i) {
        const std::string root = itemData(i).toByteArray().toStdString();
        // The longest matching root wins: "/mnt/data/x" lies within both "/" and "/mnt/data", and
        // the latter is taken.
        if (isWithin(dir, root) && (best < 0 || root.size() > bestLength)) {
            best = i;
            bestLength = root.size();
        }
    }
    // With no match this is -1, which leaves nothing selected and makes drive() return an empty
    // string.
    setCurrentIndex(best);
}

} // namespace twinlook
