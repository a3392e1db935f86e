#include "game/runs/DiskRunStore.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/system/Path.h"
#include "engine/xml/DataConverter.h"
#include "game/runs/RunFile.h"
#include "game/runs/SavedRun.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The index as the XML table format writes it, for telling whether two tables read alike.
std::string Serialized(const TablePtr& table) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("tracks");
    TableToXml(table, root);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

bool RemoveFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

}  // namespace

bool DiskRunStore::Refuse(const std::string& what, const std::string& name) {
    Log("DiskRunStore: Refused to " + what + " a file that is not a plain name in the save folder: " + name);
    return false;
}

// A missing file reads as nothing here: the reader's template fallback is for the save data only.
TablePtr DiskRunStore::ReadTableFile(const char* path) {
    if (!IsRegularFile(Path(path))) return nullptr;
    std::string error;
    TablePtr table = ReadTableFromXml(path, &error);
    if (!table) Log("DiskRunStore: Could not read " + std::string(path) + ": " + error);
    return table;
}

TablePtr DiskRunStore::ReadIndex() {
    indexUnreadable_ = false;
    const std::string backupPath = std::string(INDEX_PATH) + ".bak";
    const bool hasMain = IsRegularFile(Path(INDEX_PATH));
    if (hasMain)
        if (TablePtr index = ReadTableFile(INDEX_PATH)) return index;
    // A damaged index must not cost the runs it listed: the backup holds the one before it.
    if (IsRegularFile(Path(backupPath.c_str()))) {
        if (TablePtr index = ReadTableFile(backupPath.c_str())) {
            if (hasMain) Log("DiskRunStore: Read the run index from " + backupPath);
            return index;
        }
        indexUnreadable_ = true;
    }
    if (hasMain) indexUnreadable_ = true;
    return nullptr;
}

bool DiskRunStore::WriteIndex(const TablePtr& index) {
    if (!index) return false;
    if (WriteTableToXml(INDEX_PATH, index, INDEX_ROOT)) return true;
    // A write can report failure after its rename (the folder could not be synced): then the new
    // index is in place, and the runs it names must be kept.
    TablePtr onDisk = ReadTableFile(INDEX_PATH);
    if (onDisk && Serialized(onDisk) == Serialized(index)) {
        Log("DiskRunStore: " + std::string(INDEX_PATH) + " is in place, but may not survive a power cut");
        return true;
    }
    Log("DiskRunStore: Could not write " + std::string(INDEX_PATH));
    return false;
}

bool DiskRunStore::WriteRunFile(const std::string& name, const std::string& bytes, std::string& error) {
    if (!SavedRun::IsPlainFileName(name)) {
        error = "not a plain file name: " + name;
        return Refuse("write", name);
    }
    if (platform::GetWritablePath().empty()) {
        error = "no save folder";
        return false;
    }
    const std::string path = Path(":" + name);
    if (platform::WriteFileAtomic(path, bytes)) return true;
    // As with the index: a file renamed into place before the write failed is whole.
    std::string onDisk;
    if (IsRegularFile(path) && platform::ReadFile(path, onDisk, bytes.size() + 1) && onDisk == bytes)
        return true;
    error = path + ": the file could not be written";
    return false;
}

bool DiskRunStore::ReadRunFile(const std::string& name, std::string& bytes) {
    if (!SavedRun::IsPlainFileName(name)) return Refuse("read", name);
    const std::string path = Path(":" + name);
    if (!IsRegularFile(path)) return false;
    // One byte over the reader's limit, so that an oversized file is refused by the reader
    // with its own message instead of reading as missing.
    return platform::ReadFile(path, bytes, RunFile::MAX_TEXT_BYTES + 1) || (bytes.clear(), false);
}

bool DiskRunStore::DeleteRunFile(const std::string& name) {
    if (!SavedRun::IsPlainFileName(name)) return Refuse("delete", name);
    const std::string path = Path(":" + name);
    if (!IsRegularFile(path)) return false;
    return RemoveFile(path);
}

TablePtr DiskRunStore::ReadOldIndex() {
    return ReadTableFile(OLD_INDEX_PATH);
}

bool DiskRunStore::DeleteOldIndex() {
    const std::string path = Path(OLD_INDEX_PATH);
    if (!IsRegularFile(path)) return false;
    return RemoveFile(path);
}

bool DiskRunStore::RunFileExists(const std::string& name) {
    if (!SavedRun::IsPlainFileName(name)) return false;
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(Path(":" + name), ec));
}

std::vector<std::string> DiskRunStore::ListRunFiles() {
    std::vector<std::string> names;
    const std::string folder = platform::GetWritablePath();
    if (folder.empty()) return names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.starts_with("savedruns_") && name.ends_with(SavedRun::RUN_FILE_EXTENSION) &&
            it->is_regular_file(ec))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string DiskRunStore::Describe(const std::string& name) const {
    return Path(":" + name);
}

}  // namespace Vesk
