// SPDX-License-Identifier: MIT
// The application object: options, preferences, paths, the Define Frame
// values, the project layout and frame list, the recent files, and the
// start-up sequence. It hands the main window what it shows and takes
// what the window asks for through the window's signals.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/define_frame.h"
#include "gui/document_options.h"
#include "gui/open_failure.h"
#include "project/drop_paths.h"
#include "project/frame_list.h"
#include "project/join_layout.h"
#include "project/settings_file.h"
#include "transform/ending_signals.h"

class QPrinter;
class QWidget;
class CMainFrame;
class CDibDoc;
class CDibView;
class InstanceServer;

// File dialogs the program shows; tests replace them through seams.
struct FileDialogs {
  // Asks for a file to open; empty when cancelled.
  std::function<QString(QWidget* parent)> open;
  // Asks for a path to save to, starting at `path`; empty when cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QString& path)> save;
};

class CQuiltkitApp : public QObject, public project::Preferences {
  Q_OBJECT

 public:
  CQuiltkitApp();
  ~CQuiltkitApp() override;

  // Start-up: main window, settings, drop paths, shell requests.
  void start();
  // Opens the files of the command line (the file system's names), each in
  // its own window; one message names every file that could not be opened,
  // with its reason. False when files were named and none could be opened.
  bool openFiles(const std::vector<std::string>& files);

  CMainFrame* mainFrame() const { return m_mainFrame.get(); }
  QPrinter* printer();

  // Opens a JPEG file (the file system's name) as a new document in a new
  // window, or shows it again when it is open; null (after a message naming
  // the file and the reason) when it cannot be loaded.
  CDibDoc* openFile(const std::string& path);
  // The open documents, in the order they were opened.
  const std::vector<CDibDoc*>& documents() const { return m_documents; }
  // Shows another window of a document.
  void newWindow(CDibDoc* doc);
  // "Paste": the clipboard's image in a new window, "Pasted 1" and on,
  // never in place of a document; its frames are saved through the pixel
  // encoder at the paste quality.
  void pasteImage();
  // The preference "Paste quality" (kept with the program's own settings):
  // the JPEG quality frames of pasted images are encoded at.
  int pasteQuality() const;
  void setPasteQuality(int quality);
  // Asks for a destination and saves the document's frame there, proposing
  // the next free name in the folder frames were last saved in.
  void saveFrameAs(CDibDoc* doc);
  // "Save Frame": the proposed name without a dialog, in the folder frames
  // were last saved in; the status bar names it. The dialog when no frame
  // was saved yet.
  void saveFrameQuickly(CDibDoc* doc);
  // "Next Photo" (step 1) and "Previous Photo" (-1): the view's document
  // shows the JPEG after or before its own in its folder (natural name
  // order), asking first about an unsaved frame; with Keep Frame the frame
  // goes along.
  void showNeighbourPhoto(CDibView* view, int step);
  // The option "Keep Frame": Next Photo carries the frame (and its ratio) over.
  bool keepFrame() const;
  void setKeepFrame(bool keep);

  // What documents take from the settings, as they stand.
  gui::DocumentOptions documentOptions() const;
  // Hands the settings to every open document (after one of them changed).
  void applyOptions();
  // Keeps the values of a confirmed Define Frame dialog for later views.
  void setDefineValues(const gui::DefineFrameValues& values);

  // The preference "Fit Large Images" (kept with the program's own settings,
  // not in the settings file): images larger than their window open fitted.
  bool fitLargeImages() const;
  void setFitLargeImages(bool fit);
  // The preference "Apply Exif Orientation" (kept the same way, on by
  // default): opened photos are shown upright as their Exif tag says.
  bool applyExifOrientation() const;
  void setApplyExifOrientation(bool apply);
  // The preferences "Frame Ratio" (the key of a gui::frameRatioChoices
  // entry, with the ratio of "Custom...") and "Snap Frame Inward", kept the same way.
  std::string frameRatio() const;
  void setFrameRatio(const std::string& key);
  gui::FrameRatio customFrameRatio() const;
  // "Custom...": asks for W:H; keeps it and chooses it unless cancelled or not a ratio.
  void chooseCustomFrameRatio();
  // The recent-file list (kept in Qt's settings, newest first), which the main window shows.
  QStringList recentFiles() const;
  void addRecentFile(const QString& path);
  void removeRecentFile(const QString& path);
  // How the preferences say files are written.
  transform::WriteOptions writeOptions() const { return project::writeOptions(*this); }
  bool snapFrameInward() const;
  void setSnapFrameInward(bool inward);

  void ReadSettingsFile();
  int WriteSettingsFile();

  // Command handlers.
  void fileNew();
  void fileOpen();
  void printSetup();
  void about();
  void OnPreferences();
  void toggleBlockGrid();
  void toggleEndpointSnap();
  void OnAddFrame();
  void OnShowFrameList();
  void OnSaveProject();

  int m_bBlockGrid = 0;                          // views draw the block grid
  int m_bEndpointSnap = 1;                       // right and bottom edges snap to the grid while dragging
  gui::DefineFrameValues m_define;               // last Define Frame values (width, height, x, y)
  std::array<project::DropPath, 4> m_szDropPath; // logo and legends 1..3, each with its size tag
  std::string m_szSettingsPath;                  // the settings file
  std::string m_startDirectory;                  // directory current at start-up, with its separator
  project::JoinLayout m_layout;                  // Save Project dialog values
  project::FrameList m_frameList;                // the project's frames
  FileDialogs m_fileDialogs;                     // the file dialogs (seams for tests)
  std::string m_szFrameFolder;                   // the folder frames were last saved in this run; empty before

 private:
  void openRequestedFiles(const QStringList& files);
  // Opens each file; one message names every file that could not be opened. The count of files opened.
  int openAll(const std::vector<std::string>& files);
  // openFile without the message: a file that cannot be opened goes into `failures`.
  CDibDoc* openDocument(const std::string& path, std::vector<gui::OpenFailure>& failures);
  // The one message naming the files that could not be opened (none: nothing shown).
  void showOpenFailures(const std::vector<gui::OpenFailure>& failures);
  // The drop files' paths without their size tags, as the project's frames name them.
  project::DropFileBases dropFileBases() const;
  // A file the main window asks for (a recent file, a dropped one); a file that no longer opens leaves the recent list.
  void openWindowFile(const QString& path);
  // The frame list was changed or saved: the main window learns what to ask before it closes.
  void frameListChanged();
  // Takes a new document into the list of open ones; it leaves the list when it is deleted.
  void registerDocument(CDibDoc* doc);

  std::unique_ptr<CMainFrame> m_mainFrame;     // the main window
  std::unique_ptr<QPrinter> m_printer;         // printer set up by Print Setup, used for printing
  std::unique_ptr<InstanceServer> m_instances; // receives files from later instances
  std::vector<CDibDoc*> m_documents;           // open documents (each owned by its views)
  transform::CleanupOnSignals m_endingSignals; // a save's temporary files removed when a signal ends the process
};
