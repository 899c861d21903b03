// SPDX-License-Identifier: MIT
// The document of one opened JPEG file: its display bitmap, block grid step,
// frame, orientation and drop options; saving it is Save Frame As, a
// lossless crop of the file on disk with the logo and legend dropped in.
//
// The document knows no view and shows nothing: it announces what changed
// through its signals, and an action that fails returns the messages that
// say why, for the window that asked to show.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pixels/bitmap_loader.h"
#include "gui/document_options.h"
#include "gui/edit_history.h"
#include "platform/global_memory.h"
#include "platform/message.h"
#include "project/file_identity.h"
#include "transform/frame_record.h"
#include "transform/orientation.h"

class QEventLoop;

namespace pixels {
class BitmapLoadJob;
}

// Runs the work of a long action, giving it a stop flag (a background job
// with a progress dialog); whether it was asked to stop before it returned.
using WorkRunner = std::function<bool(const std::function<void(const std::atomic<bool>& stop)>& work)>;

// What a document action came to: done, or not with the messages that say
// why (in the order the window that asked shows them).
struct DocumentResult {
  bool done = true;                        // the action did what it was asked
  std::vector<platform::Message> messages; // to be shown, even when done
  explicit operator bool() const { return done; }
};

class CDibDoc : public QObject, public std::enable_shared_from_this<CDibDoc> {
  Q_OBJECT

 public:
  // A document owned by the views that show it: the last one to go deletes
  // it (later, from the event loop).
  static std::shared_ptr<CDibDoc> create(const gui::DocumentOptions& options = {});
  ~CDibDoc() override;

  // The full path of the opened file as the file system names it (empty
  // for a new document), as Qt shows it, and the file name shown in captions.
  const std::string& path() const { return m_path; }
  QString filePath() const;
  void setFilePath(const std::string& path);
  const QString& title() const { return m_title; }
  // The caption of the document's windows: the title, ":2" for the second
  // of several windows (index counted from 0 of `count`), " [damaged]" for a damaged file.
  QString windowTitle(int index, int count) const;
  // Set by a paste until a frame of the pasted image is saved.
  bool isModified() const { return m_modified; }
  void setModified(bool modified = true) { m_modified = modified; }

  // The settings the document and its views follow; setting them repaints the views.
  const gui::DocumentOptions& options() const { return m_options; }
  void setOptions(const gui::DocumentOptions& options);

  // An empty document without image, named like "JPG1".
  void makeEmpty();
  // A document of a bitmap pasted from the clipboard, named "Pasted 1",
  // "Pasted 2"... and modified; not done when the bitmap cannot be shown.
  DocumentResult makePasted(platform::GlobalHandle bitmap);
  // Whether the image came from the clipboard: it has no JPEG file, so its
  // frames are encoded from its pixels (the one lossy save of the program).
  bool isPasted() const { return m_pasted; }
  // Loads the file's bitmap; not done when it cannot, with one error
  // message naming the file and the reason ("Cannot open kite.jpg: not a
  // JPEG file (...)"), the reason alone in loadFailure(). Loading the
  // document's own file again (a reload) tells fileReloaded. With the device pixels a fitted
  // view will offer (`fitRoom`), an image fitted at 1/2 or less is first
  // decoded at a DCT scale that still covers the fitted size, and in full
  // on a worker thread, swapped in when done (loadFailed tells a failure).
  // The first decode runs on a worker thread too while events go on
  // (openingStarted, openingEnded); cancelOpening ends it not done.
  DocumentResult openFile(const std::string& path, QSize fitRoom = {});
  // Stops the decode of a running openFile, which then returns not done
  // and without messages (a progress dialog's Cancel).
  void cancelOpening();
  // Why the last openFile failed ("not a JPEG file (...)", "No such file or
  // directory"); empty after a success or a cancelled one.
  const QString& loadFailure() const { return m_loadFailure; }
  // Whether the full-size bitmap is still being decoded (loadingChanged tells).
  bool isLoading() const { return m_loadJob != nullptr; }
  // Waits, with the wait cursor, for a running load to bring the full
  // bitmap; false when it failed (the scaled bitmap stays).
  bool waitForFullBitmap();
  // Save Frame As onto `path`: the frame of the file on disk, logo and
  // legend dropped in, written even from a damaged file when
  // `acceptDamaged`; of a pasted image, the frame's pixels encoded at the
  // options' paste quality. The destination is replaced only when every
  // step succeeded. Not done for a failed step. The file's frame is
  // written by `run` (none: at once, on this thread); stopped by it in
  // time, nothing is written and nothing is said.
  DocumentResult saveFrame(const std::string& destination, bool acceptDamaged = false, const WorkRunner& run = {});

  // Recomputes the palette and the image size from the bitmap; drops a
  // bitmap that is top-down ("Image is too large", returned) or cannot be shown.
  DocumentResult InitBitmapData();
  // Frees the bitmap and takes `bitmap` instead (paste).
  void ReplaceBitmap(platform::GlobalHandle bitmap);
  bool hasBitmap() const { return m_hBitmap != nullptr; }
  // The bitmap's pixel rows as stored (bottom row first), valid while the
  // document keeps this bitmap; null without one.
  const QImage& storedRows() const { return m_storedRows; }
  // The locked packed bitmap, or null.
  const uint8_t* packedBitmap() const { return m_packed; }
  // What views paint: the stored rows and how many image pixels (across and
  // down) one of their pixels covers, 1 once the full bitmap is there.
  struct PaintedBitmap {
    const QImage& rows; // as storedRows()
    int scale;          // image pixels per bitmap pixel: 1, 2, 4 or 8
  };
  PaintedBitmap paintedBitmap() const { return {m_storedRows, m_bitmapScale}; }

  // The file as it was loaded, and the decoder's first warning about lost
  // data while loading it (empty for an intact file).
  const project::FileIdentity& fileIdentity() const { return m_fileIdentity; }
  const QString& damage() const { return m_damage; }
  bool isDamaged() const { return !m_damage.isEmpty(); }
  // The part of a damaged file's image that is missing (blocks the decoder
  // could not fill), in image pixels as shown; empty for an intact file.
  std::vector<transform::FrameRect> lostRegions() const;
  // Whether the file on disk is still the one shown (Same), or what became of it.
  project::FileState fileState(std::string* message) const;

  // The frame as the active editor of a view last left it, in image pixels as shown.
  void setFrame(const transform::FrameRect& frame);
  // That frame with the image it lies on: what Save Frame As cuts and Add Frame records.
  transform::FrameRecord frame() const;

  // The orientation the image is shown and its frames saved in. Setting it
  // turns the bitmap (turned tells the views, which carry their frames
  // over to the same part of the picture); a bitmap that cannot be turned
  // (an odd pasted one) stays as it is.
  transform::Orientation orientation() const { return m_orientation; }
  void setOrientation(transform::Orientation orientation);
  // Whether the bitmap can be turned (the loader's always can).
  bool canTurn() const;
  // Applies `step` (a turn or a flip) to what is shown.
  void turn(transform::Orientation step) { setOrientation(transform::composeOrientation(m_orientation, step)); }

  // Undo and Redo: the frame changes of the views and the turns of the
  // picture. Each view's steps carry the number newViewKey gave it.
  const gui::EditHistory& history() const { return m_history; }
  int newViewKey() { return m_nextViewKey++; }
  // A view closed: its steps go (the frame they would put back is gone).
  void forgetView(int viewKey);
  // A view finished a change of its frame, or a turn changed the picture.
  void recordEdit(int viewKey, const gui::FrameEdit& edit);
  void recordStep(const gui::EditStep& step);
  // Takes back the last step, or does again the last one taken back: the
  // orientation is set here, the frame put back by the view whose step it
  // was (frameRestored).
  void undo();
  void redo();
  // Regions of the photo to redact in every saved frame that covers them
  // (flat grey, on the block grid), in pixels of the stored image so that
  // they follow every turn. Another photo starts without; a reload keeps
  // those still within the image.
  const std::vector<transform::FrameRect>& redactions() const { return m_redactions; }
  // The redactions as the views show them: on the grid, in the orientation shown.
  std::vector<transform::FrameRect> shownRedactions() const;
  // Redact Frame: the frame of the view numbered `viewKey` added to the
  // redactions, a step to undo; not done, with the reason, for a pasted
  // image, a frame covering the whole image or one already redacted.
  DocumentResult redactFrame(int viewKey);
  // The redaction at `index` or every one removed, a step to undo.
  void removeRedaction(int index);
  void removeAllRedactions();
  // Whether the frame or the orientation changed since the photo was
  // opened or its frame last saved.
  bool hasUnsavedFrame() const { return !m_history.isClean(); }
  // The image as stored in the file, with the orientation it is shown in.
  transform::OrientedImage orientedImage() const;
  // The block grid as shown (and as the saved frame will have it).
  transform::GridAxis gridAcross() const;
  transform::GridAxis gridDown() const;

  // The drop options of this document (the Options menu).
  void toggleDropLogo() { m_bDropLogo ^= 1; }
  void setDropLegend(int legend) { m_nDropLegend = legend; }

  int m_nBlockWidth = 8;                      // horizontal block grid step, pixels
  int m_nBlockHeight = 8;                     // vertical block grid step, pixels
  transform::FrameRect m_frame;               // the frame, image pixels as shown (its left and top edges on the grid)
  int m_bDropLogo = 0;                        // drop the logo into saved frames
  int m_nDropLegend = 0;                      // legend 1..3 to drop into saved frames, 0 none
  platform::GlobalHandle m_hBitmap = nullptr; // the packed display bitmap, or null
  std::vector<uint32_t> m_pPalette;           // colours of the bitmap's colour table; empty when it has none
  int m_nImageWidth = 1;                      // image width, pixels (the bitmap's times m_bitmapScale)
  int m_nImageHeight = 1;                     // image height, pixels

 signals:
  // The bitmap was loaded, replaced or dropped.
  void bitmapChanged();
  // The orientation changed (the bitmap too).
  void orientationChanged();
  // The bitmap was turned from `previous` to the current orientation: views carry their frames over.
  void turned(transform::Orientation previous);
  // The frame changed.
  void frameChanged();
  // The redactions were added to, removed, undone or dropped with the photo.
  void redactionsChanged();
  // Undo or Redo puts back `frame` (image pixels as shown) in the view numbered `viewKey`.
  void frameRestored(int viewKey, const transform::FrameRect& frame);
  // A step was recorded, undone or done again, or the history was cleared.
  void historyChanged();
  // The settings changed: views repaint.
  void optionsChanged();
  // The title or the damage mark of the windows changed.
  void titleChanged();
  // The document now shows the file at `path` (for the recent-file list).
  void filePathChanged(const QString& path);
  // The file was loaded again (a reload after it changed on disk): its
  // size and block grid may differ from the last.
  void fileReloaded();
  // A load of the full bitmap started (true) or ended, done or cancelled (false).
  void loadingChanged(bool loading);
  // The full bitmap could not be loaded (the scaled one stays): why, to be shown.
  void loadFailed(const platform::Message& message);
  // openFile began decoding the file named `name` on a worker thread; openingEnded follows.
  void openingStarted(const QString& name);
  // The decode openFile waits for ended: done, failed or cancelled.
  void openingEnded();

 private:
  explicit CDibDoc(const gui::DocumentOptions& options);
  void freeBitmap();
  // Turns the bitmap from the current orientation to `orientation`; false when it cannot.
  bool turnBitmapTo(transform::Orientation orientation);
  // Takes `bitmap` in place of the held one, keeping the load, scale and orientation.
  void installBitmap(platform::GlobalHandle bitmap);
  // A bitmap of the file as stored, turned to the orientation shown (the same one when it cannot be).
  platform::GlobalHandle turnedToShown(platform::GlobalHandle stored) const;
  // Starts decoding the full bitmap of the file on a worker thread.
  void startFullLoad();
  // Decodes the file's first bitmap on a worker thread while this one goes
  // on with its events (openingStarted and openingEnded tell); an empty
  // result, `cancelled` set, when cancelOpening stopped it.
  pixels::BitmapLoadResult loadOffTheInterfaceThread(const std::string& path, QSize fitRoom, bool* cancelled);
  // Takes the worker's result: the full bitmap, or its failure told.
  void takeFullBitmap();
  // Stops a running load (its thread ended when this returns).
  void cancelLoad();
  // Save Frame As of a pasted image: its frame encoded from the pixels.
  DocumentResult savePastedFrame(const std::string& destination);
  // Pushes a step of the redactions and takes its list.
  void applyRedactionStep(const gui::EditStep& step);
  // After a reload: the redactions of the file before that still hold a pixel of its image.
  void keepRedactions(const std::vector<transform::FrameRect>& redactions);
  // Sets the redactions (redactionsChanged tells when they differ).
  void setRedactions(const std::vector<transform::FrameRect>& redactions);
  // Puts back the orientation and the frame a step left before (undo) or after it.
  void restoreStep(const gui::EditStep& step, bool before);

  gui::DocumentOptions m_options;                 // the settings handed down by the application
  project::FileIdentity m_fileIdentity;           // the file as it was loaded
  QString m_damage;                               // the decoder's first warning about lost data; empty when intact
  QString m_loadFailure;                          // why the last openFile failed
  std::vector<transform::FrameRect> m_lostBlocks; // the damaged file's missing blocks, stored image pixels
  std::string m_path;                             // full path of the opened file, the file system's bytes
  QString m_title;                                // file name shown in captions
  bool m_modified = false;                        // a pasted image not saved yet
  bool m_pasted = false;                          // the bitmap came from the clipboard: no file
  const uint8_t* m_packed = nullptr;              // the locked bitmap while the document holds one
  QImage m_storedRows;                            // the pixel rows as an image over the locked bitmap
  int m_bitmapScale = 1;                          // image pixels per bitmap pixel; above 1 while the full one loads
  gui::EditHistory m_history;                     // the frame changes and turns to undo
  std::vector<transform::FrameRect> m_redactions; // regions to redact in saved frames, stored image pixels
  int m_nextViewKey = 0;                          // the number the next view's steps carry
  transform::Orientation m_orientation = transform::TransformNone; // how the bitmap is shown (it is held turned so)

  std::unique_ptr<pixels::BitmapLoadJob> m_loadJob; // the full bitmap's decoding, while it runs
  int m_loadCount = 0;                              // loads started: tells a late report of a replaced load
  QEventLoop* m_openingLoop = nullptr;              // the loop openFile waits in while the worker decodes
  bool m_openingCancelled = false;                  // cancelOpening stopped the running openFile
};
