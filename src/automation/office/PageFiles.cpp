/*
 * Writes page files cut from one export and copies the pictures each shows beside it. Write
 * renders a file, then records in held_ which document pages it holds, so only files rendered
 * later can link to those pages. Render gives ExportedPages::Render two callbacks: picture copies
 * a picture from the export folder and renames it after the page file, and link resolves a page to
 * the file holding it or marks the file as waiting. Settle renders again each waiting file that
 * still exists, after which no file waits.
 */
#include "automation/office/PageFiles.h"

#include <filesystem>
#include <system_error>

#include "automation/office/CallFailure.h"
#include "automation/office/FileWriting.h"

namespace fv::office {

namespace fs = std::filesystem;

namespace {

// How a file refers to another: by name in the same folder, else by a relative path.
std::string RelativeReference(const fs::path& from, const fs::path& to) {
  // Files in the same folder refer to each other by bare name; when no relative path can be made
  // (error or empty result), the target's full path is used instead.
  if (from.parent_path() == to.parent_path()) return to.filename().string();
  std::error_code ec;
  const auto relative = fs::relative(to, from.parent_path(), ec);
  return ec || relative.empty() ? to.string() : relative.generic_string();
}

}  // namespace

PageFiles::PageFiles(std::string folder, std::string exportName)
    : folder_(std::move(folder)), exportName_(std::move(exportName)) {}

std::string PageFiles::AbsoluteFileName(const std::string& path) {
  std::error_code ec;
  std::string absolute = fs::absolute(path, ec).string();
  if (ec) throw CallFailure{automation::E_INVALIDARG, "not a file name: " + path};
  return absolute;
}

void PageFiles::Write(const ExportedPages& pages, const PageFile& file, int32_t heldFirst,
                      int32_t heldLast) {
  Written written{file};
  written.heldFirst = heldFirst;
  written.heldLast = heldLast;
  Render(pages, written);
  // The pages are recorded only after Render, so links in this file to pages it holds itself make
  // it wait until Settle.
  for (int32_t page = heldFirst; page <= heldLast; ++page) held_[page] = file.path;
  files_.push_back(std::move(written));
}

std::vector<PageFiles::Held> PageFiles::FilesWritten() const {
  std::vector<Held> held;
  for (const auto& written : files_) {
    held.push_back({written.file.path, written.heldFirst, written.heldLast});
  }
  return held;
}

std::string PageFiles::FileHolding(int32_t page) const {
  const auto found = held_.find(page);
  return found == held_.end() ? std::string() : found->second;
}

void PageFiles::Render(const ExportedPages& pages, Written& written) {
  const PageFile& file = written.file;
  const fs::path target(file.path);
  const std::string stem = target.stem().string();
  ExportedPages::Page page;
  page.first = file.first;
  page.last = file.last;
  page.title = file.title;
  page.frame = file.frame;
  page.picture = [&](const std::string& reference) -> std::string {
    const fs::path picture = fs::path(folder_) / reference;
    std::error_code ec;
    // References with a '/' or to anything that is not a regular file in the export folder get no
    // copy and an empty name; e.g. with export name "doc" and page file "p3.html", "doc_1.png"
    // becomes "p3_1.png" and "img.png" becomes "p3_img.png".
    if (reference.find('/') != std::string::npos || !fs::is_regular_file(picture, ec)) return "";
    // The export names its pictures after itself; a page's pictures are named after the page.
    std::string name = reference.rfind(exportName_, 0) == 0
                           ? stem + reference.substr(exportName_.size())
                           : stem + "_" + reference;
    CopyWholeFile(picture.string(), (target.parent_path() / name).string());
    return name;
  };
  // Cleared before rendering; the link callback sets it again for any link whose page no file
  // holds yet.
  written.waiting = false;
  page.link = [&](const std::string& link, int32_t onPage) -> std::optional<std::string> {
    const auto found = held_.find(onPage);
    if (found == held_.end()) {
      written.waiting = true;
      return std::nullopt;
    }
    // The target file's reference plus the link as fragment, e.g. "p2.html#mark" for a page held
    // by p2.html in the same folder.
    return RelativeReference(target, found->second) + "#" + link;
  };
  WriteWholeFile(file.path, pages.Render(page));
}

void PageFiles::Settle(const ExportedPages& pages) {
  for (auto& written : files_) {
    if (!written.waiting) continue;
    std::error_code ec;
    if (!fs::exists(written.file.path, ec)) {
      written.waiting = false;  // taken away by the host: not written again
      continue;
    }
    // By now held_ has every file written, so only links to pages never written still find no
    // file.
    Render(pages, written);
    // What is still waiting for a page that was not written keeps its text only.
    written.waiting = false;
  }
}

}  // namespace fv::office
