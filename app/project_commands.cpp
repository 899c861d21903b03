// SPDX-License-Identifier: MIT
// The application's project commands: Add Frame, Show Frame List and Save
// Project As.
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>

#include "app/main_frame.h"
#include "app/quiltkit_app.h"
#include "gui/widgets/dib_doc.h"
#include "platform/message_box.h"
#include "platform/widgets/qt_wait_cursor.h"
#include "project/widgets/add_frame_dialog.h"
#include "project/widgets/frame_list_dialog.h"
#include "project/widgets/project_save_dialog.h"

namespace {

constexpr const char* kSaveTitle = "Save As";            // the file dialog's title for saving
constexpr const char* kCannotSave = "Cannot save image"; // no intermediate file could be made
constexpr const char* kSavingProject = "Saving the project...";
constexpr const char* kBadLayout =
    "The project cannot be saved with this layout: columns and rows must be at least 1, and the canvas at "
    "most 65500 pixels wide and high.";

} // namespace

void CQuiltkitApp::OnAddFrame() {
  if (m_frameList.full()) return;
  CDibDoc* doc = m_pMainFrame->activeDocument();
  if (doc == nullptr || doc->isModified()) return; // a pasted image has no file to cut the frame from
  if (!doc->fileStillShown()) return;              // nothing is recorded of another image than the one shown
  const bool acceptDamaged = doc->isDamaged();
  if (acceptDamaged && !doc->writeDespiteDamage()) return;
  CAddFrameDlg dialog(*this, doc->m_bDropLogo, doc->m_nDropLegend, m_pMainFrame.get());
  if (dialog.exec() != QDialog::Accepted) return;
  doc->m_bDropLogo = dialog.m_bDropLogo;
  doc->m_nDropLegend = dialog.m_nDropLegend;
  const project::FrameEntry entry{.path = doc->filePath().toStdString(),
                                  .title = doc->title().toStdString(),
                                  .frame = doc->frame(),
                                  .dropLogo = doc->m_bDropLogo != 0,
                                  .dropLegend = doc->m_nDropLegend,
                                  .identity = doc->fileIdentity(),
                                  .acceptDamaged = acceptDamaged};
  // A logo or legend file the frame will need and that is not there is said now, not at the project's save.
  std::vector<project::DropFileNeed> missing = project::dropFilesOf(entry, dropFileBases());
  std::erase_if(missing,
                [](const project::DropFileNeed& need) { return QFileInfo::exists(QString::fromStdString(need.path)); });
  if (!missing.empty()) {
    const std::string question = project::missingDropFilesQuestion(missing);
    if (platform::messageBoxAsk(question.c_str(), "", platform::MessageIcon::Warning,
                                platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes)
      return;
  }
  const project::MenuUpdate update = m_frameList.add(entry);
  QMenu* menu = m_pMainFrame->projectMenu();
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
}

void CQuiltkitApp::OnShowFrameList() {
  CFrameListDlg dialog(m_frameList, m_pMainFrame.get());
  dialog.exec();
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
  CProjectSaveDlg dialog(m_layout, FileComment, m_pMainFrame.get());
  if (dialog.exec() != QDialog::Accepted) return;
  m_layout.chosen = true;
  const QString output =
      m_fileDialogs.save(m_pMainFrame.get(), kSaveTitle, QString::fromStdString(m_frameList.entry(0).path));
  if (output.isEmpty()) return;

  const project::DropFileBases bases = dropFileBases();
  const int count = m_frameList.count();
  QProgressDialog progress(kSavingProject, "Cancel", 0, count, m_pMainFrame.get());
  progress.setWindowTitle("Project - Save");
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  project::JoinReport report;
  int processed = 0; // frames whose steps have run
  {
    platform::WaitCursor wait;
    report = project::joinFrames(
        m_frameList.entries(), m_layout, output.toStdString(), bases, project::writeOptions(*this),
        [&progress, &processed](int done, int total) {
          processed = done;
          progress.setValue(done);
          progress.setLabelText(QString("Saving the project: frame %1 of %2 placed").arg(done).arg(total));
          QCoreApplication::processEvents(); // keep the windows painting
          return !progress.wasCanceled();
        });
  }
  progress.close();
  QString text;
  switch (report.result) {
    case project::JoinResult::InvalidLayout: text = kBadLayout; break;
    case project::JoinResult::NoTempFile: text = kCannotSave; break;
    default:
      text = QString::fromStdString(project::missingPartsText(m_frameList.entries(), report.missing));
      if (report.cancelled)
        text += QString("%1Saving was cancelled after %2 of %3 frames.")
                    .arg(text.isEmpty() ? "" : "\n\n")
                    .arg(processed)
                    .arg(count);
  }
  if (!text.isEmpty()) {
    const QByteArray message = text.toUtf8();
    platform::messageBox(message.constData(), "", platform::MessageIcon::Warning);
  }
}
