// SPDX-License-Identifier: MIT
// The application's project commands: Add Frame, Show Frame List and Save
// Project As.
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include <filesystem>
#include <system_error>

#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/frame_file_name.h"
#include "gui/widgets/dib_doc.h"
#include "gui/widgets/document_prompts.h"
#include "gui/widgets/work_progress.h"
#include "platform/widgets/qt_file_names.h"
#include "platform/widgets/qt_message_box.h"
#include "platform/widgets/qt_wait_cursor.h"
#include "project/project_destination.h"
#include "project/widgets/add_frame_dialog.h"
#include "project/widgets/frame_list_dialog.h"
#include "project/widgets/project_save_dialog.h"
#include "transform/pending_output.h"

namespace {

constexpr const char* kSaveTitle = "Save As";                        // the file dialog's title for saving
constexpr const char* kCannotSave = "Cannot save the project image"; // the output or an intermediate file failed
constexpr const char* kProjectFolderKey = "projectFolder";           // the folder of the last project saved
constexpr const char* kProjectName = "project";                      // project_WxH.jpg
constexpr const char* kSavingProject = "Saving the project...";
constexpr const char* kSavingProjectTitle = "Project - Save";
constexpr const char* kBadLayout =
    "The project cannot be saved with this layout: columns and rows must be at least 1, and the canvas at "
    "most 65500 pixels wide and high.";

// The frames that lost pixels to the canvas's block grid, and how many.
QString cutFramesText(const project::FrameList& frames, const project::JoinReport& report) {
  QString text = report.cut.size() == 1
                     ? QString("One frame was cut to the block grid of the project image:")
                     : QString("%1 frames were cut to the block grid of the project image:").arg(report.cut.size());
  for (const project::CutFrame& c : report.cut)
    text += QString("\n%1 %2: %3")
                .arg(c.frame + 1)
                .arg(QString::fromStdString(frames.entry(c.frame).title), QString::fromStdString(c.what));
  return text;
}

// The files a project image must not replace: the frames' sources and the open documents' files.
std::vector<project::KeptFile> keptFiles(const project::FrameList& frames, const std::vector<CDibDoc*>& documents) {
  std::vector<project::KeptFile> kept;
  for (int i = 0; i < frames.count(); ++i)
    kept.push_back({frames.entry(i).path, "the source of frame " + std::to_string(i + 1) + " of the project"});
  for (const CDibDoc* doc : documents)
    if (!doc->path().empty()) kept.push_back({doc->path(), "open in a window"});
  return kept;
}

// project_WxH.jpg (the canvas's size) in the folder of the last project
// saved, else of the first frame; -2, -3... when taken, so never a file that
// exists, let alone a source or an open file.
QString proposedProjectPath(const project::FrameList& frames, const project::JoinLayout& layout) {
  QString folder = QSettings().value(kProjectFolderKey).toString();
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QFileInfo(platform::decodeFileName(frames.entry(0).path)).absolutePath();
  const project::JoinGeometry g = project::joinGeometry(frames.entries(), layout);
  const std::string path = gui::proposedFramePath(
      platform::encodeFileName(folder + "/" + kProjectName), int(g.canvasWidth), int(g.canvasHeight),
      [](const std::string& candidate) {
        std::error_code error;
        return std::filesystem::symlink_status(candidate, error).type() != std::filesystem::file_type::not_found;
      });
  return platform::decodeFileName(path);
}

} // namespace

void CQuiltkitApp::OnAddFrame() {
  if (m_frameList.full()) return;
  CDibDoc* doc = m_mainFrame->activeDocument();
  if (doc == nullptr || doc->isPasted()) return; // a pasted image has no file to cut the frame from
  // Nothing is recorded of another image than the one shown.
  if (!gui::confirmFileStillShown(m_mainFrame.get(), doc)) return;
  const bool acceptDamaged = doc->isDamaged();
  if (acceptDamaged && !gui::confirmDespiteDamage(m_mainFrame.get(), doc)) return;
  CAddFrameDlg dialog(*this, doc->m_bDropLogo, doc->m_nDropLegend, m_mainFrame.get());
  if (dialog.exec() != QDialog::Accepted) return;
  doc->m_bDropLogo = dialog.m_bDropLogo;
  doc->m_nDropLegend = dialog.m_nDropLegend;
  const project::FrameEntry entry{.path = doc->path(),
                                  .title = doc->title().toStdString(),
                                  .frame = doc->frame(),
                                  .dropLogo = doc->m_bDropLogo != 0,
                                  .dropLegend = doc->m_nDropLegend,
                                  .identity = doc->fileIdentity(),
                                  .acceptDamaged = acceptDamaged,
                                  .redactions = doc->redactions()};
  // A logo or legend file the frame will need and that is not there is said now, not at the project's save.
  std::vector<project::DropFileNeed> missing = project::dropFilesOf(entry, dropFileBases());
  std::erase_if(missing, [](const project::DropFileNeed& need) {
    std::error_code error;
    return std::filesystem::exists(need.path, error);
  });
  if (!missing.empty() &&
      platform::showMessage(m_mainFrame.get(),
                            {project::missingDropFilesQuestion(missing), "", platform::MessageIcon::Warning},
                            platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
    return;
  const project::MenuUpdate update = m_frameList.add(entry);
  QMenu* menu = m_mainFrame->projectMenu();
  if (update.appendSeparator) menu->addSeparator();
  for (QAction* a : menu->actions())
    if (std::find(update.removeIds.begin(), update.removeIds.end(), a->data().toInt()) != update.removeIds.end() &&
        a->property("frameEntry").toBool())
      delete a;
  for (const auto& [id, text] : update.appendItems) {
    QAction* a = menu->addAction(QString::fromStdString(text));
    a->setData(id);
    a->setProperty("frameEntry", true);
    a->setEnabled(false); // a record of the list: nothing handles it
  }
  frameListChanged();
}

void CQuiltkitApp::OnShowFrameList() {
  CFrameListDlg dialog(m_frameList, m_mainFrame.get());
  dialog.exec();
  frameListChanged(); // frames deleted or turned
}

project::DropFileBases CQuiltkitApp::dropFileBases() const {
  project::DropFileBases bases;
  for (size_t i = 0; i < bases.size(); ++i) bases[i] = project::dropPathBase(m_szDropPath[i]);
  return bases;
}

void CQuiltkitApp::OnSaveProject() {
  if (m_frameList.count() == 0) return; // nothing to join (the command is disabled)
  const project::GridSize grid = project::proposedGrid(m_frameList.count(), m_layout);
  m_layout.columns = grid.columns;
  m_layout.rows = grid.rows;
  CProjectSaveDlg dialog(m_layout, FileComment, m_mainFrame.get());
  if (dialog.exec() != QDialog::Accepted) return;
  m_layout.chosen = true;
  const QString output = m_fileDialogs.save(m_mainFrame.get(), kSaveTitle, proposedProjectPath(m_frameList, m_layout));
  if (output.isEmpty()) return;
  const std::string refusal =
      project::projectDestinationRefusal(platform::encodeFileName(output), keptFiles(m_frameList, m_documents));
  if (!refusal.empty()) {
    platform::showMessage(m_mainFrame.get(), {refusal, "", platform::MessageIcon::Warning});
    return;
  }

  const project::DropFileBases bases = dropFileBases();
  const int count = m_frameList.count();
  project::JoinReport report;
  {
    platform::WaitCursor wait;
    const std::vector<project::FrameEntry> frames = m_frameList.entries();
    const std::string path = platform::encodeFileName(output);
    const transform::WriteOptions options = writeOptions();
    // The join runs on a worker; Cancel stops it at its next iMCU row, and nothing is written.
    gui::runWithProgress(m_mainFrame.get(), kSavingProjectTitle, kSavingProject,
                         [&](const std::atomic<bool>& stop, const gui::WorkReport& progress) {
                           transform::WriteOptions stoppable = options;
                           stoppable.stop = &stop;
                           report = project::joinFrames(frames, m_layout, path, bases, stoppable,
                                                        [&progress](int done, int total) {
                                                          progress(done, total);
                                                          return true;
                                                        });
                         });
  }
  if (report.cancelled) return; // stopped in time: the output is as it was
  QString text;
  platform::MessageIcon icon = platform::MessageIcon::Warning;
  switch (report.result) {
    case project::JoinResult::InvalidLayout: text = kBadLayout; break;
    case project::JoinResult::NoTempFile:
      text = QString("%1 %2:\n%3")
                 .arg(kCannotSave, output, QString::fromStdString(transform::outputErrorText(report.systemError)));
      icon = platform::MessageIcon::Error;
      break;
    default:
      text = QString::fromStdString(project::missingPartsText(m_frameList.entries(), report.missing));
      if (!report.cut.empty()) text += (text.isEmpty() ? "" : "\n\n") + cutFramesText(m_frameList, report);
  }
  if (report.result == project::JoinResult::Done && report.framesPlaced > 0)
    QSettings().setValue(kProjectFolderKey, QFileInfo(output).absolutePath());
  if (report.result == project::JoinResult::Done && report.framesPlaced == count) {
    m_frameList.markSaved();
    frameListChanged();
  }
  if (text.isEmpty()) return;
  // Frames cut to the block grid, and nothing else, are news rather than a fault.
  const bool onlyCut = report.result == project::JoinResult::Done && report.missing.empty();
  platform::showMessage(m_mainFrame.get(),
                        {text.toStdString(), "", onlyCut ? platform::MessageIcon::Information : icon});
}
