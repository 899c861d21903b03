// SPDX-License-Identifier: MIT
// The document of one opened JPEG file: its display bitmap, block grid step,
// frame and drop options; saving it is Save Frame As, a lossless crop of the
// file on disk with the logo and legend dropped in.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/document_options.h"
#include "gui/edit_history.h"
#include "platform/global_memory.h"
#include "project/file_identity.h"
#include "transform/frame_record.h"
#include "transform/orientation.h"

class CDibView;
namespace pixels {
class BitmapLoadJob;
}

class CDibDoc : public QObject {
  Q_OBJECT

 public:
  explicit CDibDoc(const gui::DocumentOptions& options = {});
  ~CDibDoc() override;

  // The full path of the opened file (empty for a new document) and the
  // file name shown in captions.
  const QString& filePath() const { return m_strPathName; }
  void setFilePath(const QString& path);
  const QString& title() const { return m_strTitle; }
  // Set by a paste: the bitmap no longer shows the file.
  bool isModified() const { return m_bModified; }
  void setModified(bool modified = true) { m_bModified = modified; }
  // Repaints every view of the document.
  void updateViews();

  // The settings the document and its views follow; setting them repaints the views.
  const gui::DocumentOptions& options() const { return m_options; }
  void setOptions(const gui::DocumentOptions& options);

  // An empty document without image, named like "JPG1".
  void makeEmpty();
  // Loads the file's bitmap; false (after "Cannot load image") when it cannot.
  // With the device pixels a fitted view will offer (`fitRoom`), an image
  // fitted at 1/2 or less is first decoded at a DCT scale that still covers
  // the fitted size, and in full on a worker thread, swapped in when done.
  bool openFile(const QString& path, QSize fitRoom = {});
  // Whether the full-size bitmap is still being decoded (loadingChanged tells).
  bool isLoading() const { return m_pLoadJob != nullptr; }
  // Waits, with the wait cursor, for a running load to bring the full
  // bitmap; false when it failed (the scaled bitmap stays).
  bool waitForFullBitmap();
  // Save Frame As onto `path`: the frame of the file on disk, logo and legend
  // dropped in. The destination is replaced only when every step succeeded.
  bool saveFrame(const QString& path);

  // Recomputes the palette and the image size from the bitmap; drops a
  // bitmap that is top-down ("Image is too large") or cannot be shown.
  void InitBitmapData();
  // Frees the bitmap and takes `bitmap` instead (paste).
  void ReplaceBitmap(platform::GlobalHandle bitmap);
  bool hasBitmap() const { return m_hBitmap != nullptr; }
  // The bitmap's pixel rows as stored (bottom row first), valid while the
  // document keeps this bitmap; null without one.
  const QImage& storedRows() const { return m_storedRows; }
  // The locked packed bitmap, or null.
  const uint8_t* packedBitmap() const { return m_pPacked; }
  // What views paint: the stored rows and how many image pixels (across and
  // down) one of their pixels covers, 1 once the full bitmap is there.
  struct PaintedBitmap {
    const QImage& rows; // as storedRows()
    int scale;          // image pixels per bitmap pixel: 1, 2, 4 or 8
  };
  PaintedBitmap paintedBitmap() const { return {m_storedRows, m_nBitmapScale}; }

  // The file as it was loaded, and the decoder's first warning about lost
  // data while loading it (empty for an intact file).
  const project::FileIdentity& fileIdentity() const { return m_fileIdentity; }
  const QString& damage() const { return m_damage; }
  bool isDamaged() const { return !m_damage.isEmpty(); }
  // Whether the file on disk still is the one shown; when it changed, the
  // user is told and may reload it, when it is gone or unreadable, told why.
  // False means: cut nothing from it now.
  bool fileStillShown();
  // For a damaged file: names the damage and asks whether to write anyway,
  // with the damaged blocks grey (No is the default). True for an intact file.
  bool writeDespiteDamage();

  // The frame as the active editor of a view last left it, in image pixels as shown.
  void setFrame(const transform::FrameRect& frame) { m_frame = frame; }
  // That frame with the image it lies on: what Save Frame As cuts and Add Frame records.
  transform::FrameRecord frame() const;

  // The orientation the image is shown and its frames saved in. Setting it
  // turns the bitmap (every view shows it so) and carries each view's frame
  // over to the same part of the picture as far as the new grid allows; a
  // bitmap that cannot be turned (an odd pasted one) stays as it is.
  transform::Orientation orientation() const { return m_orientation; }
  void setOrientation(transform::Orientation orientation);
  // Whether the bitmap can be turned (the loader's always can).
  bool canTurn() const;
  // Applies `step` (a turn or a flip) to what is shown, one step to undo named `kind`.
  void turn(transform::Orientation step, gui::EditKind kind);

  // Undo and Redo: the frame changes of the views and the turns of the picture.
  const gui::EditHistory& history() const { return m_history; }
  // A view finished a change of its frame.
  void recordEdit(const CDibView* view, const gui::FrameEdit& edit);
  // Takes back the last change, or does again the last one taken back.
  void undo();
  void redo();
  // The image as stored in the file, with the orientation it is shown in.
  transform::OrientedImage orientedImage() const;
  // The block grid as shown (and as the saved frame will have it).
  transform::GridAxis gridAcross() const;
  transform::GridAxis gridDown() const;

  // The drop options of this document (the Options menu).
  void toggleDropLogo() { m_bDropLogo ^= 1; }
  void setDropLegend(int legend) { m_nDropLegend = legend; }
  // Closes every window of the document (after asking about a modified one).
  void close();
  // Asks whether to save a modified document; false when the user cancels.
  bool maybeSave();
  // Before another photo replaces this one: asks whether to leave a frame
  // changed since the photo was opened or its frame last saved; false when
  // the user stays.
  bool mayLeaveFrame();

  // Views of the document; the last view to leave closes it.
  const std::vector<CDibView*>& views() const { return m_views; }
  void addView(CDibView* view);
  void removeView(CDibView* view);
  // The number a view's steps carry in the history (views come and go), -1 for none.
  int viewKey(const CDibView* view) const;
  // Titles the views: the file name alone for one view, "name:1", "name:2"... for more.
  void updateViewTitles();

  int m_nBlockWidth = 8;                      // horizontal block grid step, pixels
  int m_nBlockHeight = 8;                     // vertical block grid step, pixels
  transform::FrameRect m_frame;               // the frame, image pixels as shown (its left and top edges on the grid)
  int m_bDropLogo = 0;                        // drop the logo into saved frames
  int m_nDropLegend = 0;                      // legend 1..3 to drop into saved frames, 0 none
  platform::GlobalHandle m_hBitmap = nullptr; // the packed display bitmap, or null
  std::vector<uint32_t> m_pPalette;           // colours of the bitmap's colour table; empty when it has none
  int m_nImageWidth = 1;                      // image width, pixels (the bitmap's times m_nBitmapScale)
  int m_nImageHeight = 1;                     // image height, pixels
  int m_nBitmapScale = 1;                     // image pixels per bitmap pixel; above 1 while the full one loads

 signals:
  // The bitmap was replaced or dropped.
  void bitmapChanged();
  // The orientation changed (the bitmap too).
  void orientationChanged();
  // The document now shows the file at `path` (for the recent-file list).
  void filePathChanged(const QString& path);
  // The last view left: the document is closed and about to be deleted.
  void closed();
  // A load of the full bitmap started (true) or ended, done or cancelled (false).
  void loadingChanged(bool loading);
  // A step was recorded, undone or done again, or the history was cleared.
  void historyChanged();

 private:
  void freeBitmap();
  // Turns the bitmap from the current orientation to `orientation`; false when it cannot.
  bool orientBitmap(transform::Orientation orientation);
  // Takes `bitmap` in place of the held one, keeping the load, scale and orientation.
  void installBitmap(platform::GlobalHandle bitmap);
  // A bitmap of the file as stored, turned to the orientation shown (the same one when it cannot be).
  platform::GlobalHandle turnedToShown(platform::GlobalHandle stored) const;
  // Starts decoding the full bitmap of the file on a worker thread.
  void startFullLoad();
  // Takes the worker's result: the full bitmap, or its failure shown.
  void takeFullBitmap();
  // Stops a running load (its thread ended when this returns).
  void cancelLoad();
  // Puts back the orientation and the frame a step left before (undo) or after it.
  void restoreStep(const gui::EditStep& step, bool before);

  gui::DocumentOptions m_options;       // the settings handed down by the application
  project::FileIdentity m_fileIdentity; // the file as it was loaded
  QString m_damage;                     // the decoder's first warning about lost data; empty when intact
  QString m_strPathName;                // full path of the opened file
  QString m_strTitle;                   // file name shown in captions
  bool m_bModified = false;             // set by a paste
  const uint8_t* m_pPacked = nullptr;   // the locked bitmap while the document holds one
  QImage m_storedRows;                  // the pixel rows as an image over the locked bitmap
  std::vector<CDibView*> m_views;       // the document's views
  std::vector<int> m_viewKeys;          // each view's number in the history, as m_views orders them
  int m_nNextViewKey = 0;               // the number the next view takes
  gui::EditHistory m_history;           // the frame changes and turns to undo
  transform::Orientation m_orientation = transform::TransformNone; // how the bitmap is shown (it is held turned so)

  std::unique_ptr<pixels::BitmapLoadJob> m_pLoadJob; // the full bitmap's decoding, while it runs
  int m_nLoadCount = 0;                              // loads started: tells a late report of a replaced load
};
