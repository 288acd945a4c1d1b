#include "ui/directory_lists.h"

#include "core/files/byte_path.h"
#include "core/files/file_services.h"
#include "selection/target_directory.h"
#include "ui/accessibility.h"
#include "ui/look.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>
#include <filesystem>
#include <map>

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

// True when dir is root or lies below it, with names compared as the
// platform compares them; a root may end in a separator ("/", "C:\\").
bool isWithin(const std::string& dir, const std::string& root) {
    if (root.empty() || dir.size() < root.size() ||
        !sameNames(std::string_view(dir).substr(0, root.size()), root)) {
        return false;
    }
    return dir.size() == root.size() || isSeparator(root.back()) || isSeparator(dir[root.size()]);
}

// The drive list's entry for a volume: its root as the user writes it, and,
// on Windows, its label after the drive letter as Explorer shows both.
QString volumeText(const std::string& root, const QString& label) {
#ifdef _WIN32
    // "C:\\" is shown "C:", a share "\\\\server\\share\\" as "\\\\server\\share".
    std::string shown = root.size() >= 2 && root[1] == ':' ? root.substr(0, 2) : root;
    while (shown.size() > 2 && isSeparator(shown.back())) {
        shown.pop_back();
    }
    const QString drive = fromNativeBytes(shown);
    return label.isEmpty() ? drive : QStringLiteral("%1 [%2]").arg(drive, label);
#else
    (void)label;
    return fromNativeBytes(root);
#endif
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
    const std::optional<std::vector<std::string>> subdirectories = listSubdirectories(plain);
    if (!subdirectories) {
        return false;
    }
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem* current = nullptr;
    for (const std::string& ancestor : directoryChain(plain)) {
        const std::string name(baseName(ancestor));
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
    // Root path and label of each volume, in the order of their roots. The
    // root "/" is always there; Windows has none above its drives.
    std::map<std::string, QString> roots;
#ifndef _WIN32
    roots.emplace(std::string(1, kSeparator), QString());
#endif
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const std::string root =
            withNativeSeparators(toNativeBytes(QDir::toNativeSeparators(volume.rootPath())));
        std::error_code ec;
        if (volume.isValid() && volume.isReady() &&
            std::filesystem::is_directory(pathFromBytes(root), ec)) {
            roots.emplace(root, volume.name());
        }
    }
    for (const auto& [root, label] : roots) {
        addItem(volumeText(root, label), QByteArray::fromStdString(root));
    }
    // Any choice counts, also of the volume already shown: on a system where
    // most directories live on "/", choosing "/" is how one gets to the root.
    connect(this, &QComboBox::activated, this, &DriveList::changed);
}

std::string DriveList::drive() const {
    std::string root = currentData().toByteArray().toStdString();
#ifdef _WIN32
    // A drive is opened at the process's current directory on it, which "X:"
    // alone names.
    if (root.size() == 3 && root[1] == ':' && rootLength(root) == 3) {
        const FoundPath current = resolveDirectory(root.substr(0, 2));
        if (current.error == 0 && !current.path.empty()) {
            return current.path;
        }
    }
#endif
    return root;
}

void DriveList::showDriveOf(const std::string& dir) {
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < count(); ++i) {
        const std::string root = itemData(i).toByteArray().toStdString();
        if (isWithin(dir, root) && (best < 0 || root.size() > bestLength)) {
            best = i;
            bestLength = root.size();
        }
    }
    // A share, or a drive that appeared since: it gets its own entry.
    if (best < 0 && rootLength(dir) > 0) {
        const std::string root = withSeparator(dir.substr(0, rootLength(dir)));
        addItem(volumeText(root, QString()), QByteArray::fromStdString(root));
        best = count() - 1;
    }
    setCurrentIndex(best);
}

} // namespace twinlook
