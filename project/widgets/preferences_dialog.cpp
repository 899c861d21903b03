// SPDX-License-Identifier: MIT
// The Preferences dialog.
#include "project/widgets/preferences_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cerrno>
#include <utility>

#include "platform/widgets/qt_dialog_buttons.h"
#include "platform/widgets/qt_message_box.h"

namespace {

// The button ids follow this order, so ids 0..2 are the values OptimizeCoding and CopyOption
// store.
constexpr const char* kCodingTexts[] = {"Huffman default", "Huffman optimized", "Arithmetic"};
constexpr const char* kCopyTexts[] = {"None", "Comments", "All"};
// Id of "Arithmetic" in kCodingTexts; only that button gets the hint as its tooltip.
constexpr int kArithmeticChoice = 2; // the coding choice whose files few programs read
constexpr const char* kArithmeticHint =
    "Arithmetic coding gives the smallest files, but web browsers, ffmpeg, stb_image and most image viewers "
    "cannot open them. Huffman optimized is read everywhere.";
// The same four captions as the Add Frame dialog; the constructor swaps in the preference texts
// where they are set.
constexpr const char* kLegendTexts[] = {"No Legend", "Drop Legend 1", "Drop Legend 2", "Drop Legend 3"};
constexpr const char* kPastedTitle = " Pasted Images ";
constexpr const char* kPasteQualityLabel = "JPEG &quality:";
constexpr const char* kPastedNote =
    "A pasted image has no JPEG file to cut losslessly: its frames are encoded\n"
    "from its pixels, the one place where Quiltkit encodes pixels.";
constexpr const char* kSavedTitle = " Saved Files ";
constexpr const char* kStripLocationText = "Remove location (GPS) from saved files";
constexpr const char* kStripLocationHint =
    "Saved frames and projects leave out the Exif GPS position and the XMP place properties "
    "(city, state, country, location); everything else of the photo's metadata is kept.";
// Range of the quality spin box; QSpinBox clamps a value outside it that setPasteQuality passes
// in.
constexpr int kLowestQuality = 1; // the quality scale of the JPEG quantization tables
constexpr int kHighestQuality = 100;

// Radio buttons with ids 0.. in order, in a group box titled `title` (or
// straight into `into` without a title); the button group is returned.
template <size_t N>
QButtonGroup* radioGroup(QWidget* owner, QBoxLayout* into, const char* title, const char* name,
                         const char* const (&texts)[N]) {
  // With a title, a group box with its own vertical layout goes into `into`; without one the
  // buttons go straight into `into`, as the legend buttons do in the preset box.
  QBoxLayout* layout = into;
  if (title != nullptr) {
    auto* box = new QGroupBox(title);
    layout = new QVBoxLayout(box);
    into->addWidget(box);
  }
  // The group is parented to `owner`, not to the layout, so it lives as long as the dialog; button
  // ids are the array indices.
  auto* group = new QButtonGroup(owner);
  for (size_t i = 0; i < N; ++i) {
    auto* radio = new QRadioButton(texts[i]);
    // The object name is `name` followed by the index, e.g. "coding2" for Arithmetic.
    radio->setObjectName(QString("%1%2").arg(name).arg(i));
    group->addButton(radio, int(i));
    layout->addWidget(radio);
  }
  return group;
}

// Checks button `value` of a group, or its last one for any other value.
void checkRadio(QButtonGroup* group, int value) {
  const int count = int(group->buttons().size());
  // Out-of-range values fall back to the last button: m_nCoding 7 or -1 checks button 2,
  // Arithmetic.
  group->button(value >= 0 && value < count ? value : count - 1)->setChecked(true);
}

// The checked button of a group, counted as the dialog does: the last when none.
int checkedRadio(const QButtonGroup* group) {
  const int count = int(group->buttons().size());
  // The loop stops before the last button, so a checked last button and no checked button both
  // give count - 1; for the legend group that is 3.
  for (int i = 0; i < count - 1; ++i)
    if (group->button(i)->isChecked()) return i;
  return count - 1;
}

void replaceCaption(QAbstractButton* button, const std::string& text) {
  if (!text.empty()) button->setText(QString::fromStdString(text));
}

} // namespace

// The m_b and m_n members are the dialog's own copies of the values; m_prefs is a reference, so
// readChoices and the Save and Load buttons change the caller's preferences directly.
CPreferencesDlg::CPreferencesDlg(project::Preferences& prefs, std::string settingsPath, QWidget* parent)
    : QDialog(parent),
      m_bDropLogo(prefs.DropLogo),
      m_bDefineFrame(prefs.DefineFrame),
      m_nCoding(prefs.OptimizeCoding),
      m_nCopyOption(prefs.CopyOption),
      m_nDropLegend(prefs.DropLegend),
      m_prefs(prefs),
      m_settingsPath(std::move(settingsPath)) {
  setWindowTitle("Preferences");
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  m_codingButtons = radioGroup(this, left, " Entropy Coding Method ", "coding", kCodingTexts);
  m_codingButtons->button(kArithmeticChoice)->setToolTip(kArithmeticHint);
  m_copyButtons = radioGroup(this, left, " Marker Copy Option ", "copy", kCopyTexts);
  auto* presets = new QVBoxLayout;
  m_dropLogoBox = new QCheckBox("Drop Logo");
  m_dropLogoBox->setObjectName("dropLogo");
  auto* presetBox = new QGroupBox(" Options Preset ");
  auto* presetLayout = new QVBoxLayout(presetBox);
  presetLayout->addWidget(m_dropLogoBox);
  m_legendButtons = radioGroup(this, presetLayout, nullptr, "legend", kLegendTexts);
  m_defineFrameBox = new QCheckBox("Define Frame");
  m_defineFrameBox->setObjectName("defineFrame");
  presetLayout->addWidget(m_defineFrameBox);
  presets->addWidget(presetBox);
  auto* savedBox = new QGroupBox(kSavedTitle);
  auto* savedLayout = new QVBoxLayout(savedBox);
  m_stripLocationBox = new QCheckBox(kStripLocationText);
  m_stripLocationBox->setObjectName("stripLocation");
  m_stripLocationBox->setToolTip(kStripLocationHint);
  savedLayout->addWidget(m_stripLocationBox);
  presets->addWidget(savedBox);
  auto* pastedBox = new QGroupBox(kPastedTitle);
  auto* pastedLayout = new QGridLayout(pastedBox);
  m_pasteQualityBox = new QSpinBox;
  m_pasteQualityBox->setObjectName("pasteQuality");
  m_pasteQualityBox->setRange(kLowestQuality, kHighestQuality);
  auto* qualityLabel = new QLabel(kPasteQualityLabel);
  qualityLabel->setBuddy(m_pasteQualityBox);
  pastedLayout->addWidget(qualityLabel, 0, 0);
  pastedLayout->addWidget(m_pasteQualityBox, 0, 1);
  pastedLayout->addWidget(new QLabel(kPastedNote), 1, 0, 1, 2);
  left->addWidget(pastedBox);
  columns->addLayout(left);
  columns->addLayout(presets);

  // The OK/Cancel box is turned vertical and also carries Save and Load, and it forms the third
  // column beside the two layouts.
  QDialogButtonBox* buttons = platform::dialogButtons(this, platform::DialogButtons::OkCancel);
  buttons->setOrientation(Qt::Vertical);
  QPushButton* save = buttons->addButton("&Save", QDialogButtonBox::ActionRole);
  QPushButton* load = buttons->addButton("&Load", QDialogButtonBox::ActionRole);
  save->setObjectName("save");
  load->setObjectName("load");
  connect(save, &QPushButton::clicked, this, &CPreferencesDlg::OnSaveSettings);
  connect(load, &QPushButton::clicked, this, &CPreferencesDlg::OnLoadSettings);
  columns->addWidget(buttons);
  setLayout(columns);

  // Preference texts replace the built-in captions only where they are non-empty; the coding and
  // copy captions are never replaced.
  replaceCaption(m_dropLogoBox, prefs.LogoText);
  for (int legend = 0; legend < int(std::size(kLegendTexts)); ++legend)
    replaceCaption(m_legendButtons->button(legend), project::legendText(prefs, legend));
  // Checks the buttons from the copies taken in the initializer list.
  showValues();
}

void CPreferencesDlg::setPasteQuality(int quality) { m_pasteQualityBox->setValue(quality); }

int CPreferencesDlg::pasteQuality() const { return m_pasteQualityBox->value(); }

// Radios and the two preset boxes show the dialog's copies, while the location box reads m_prefs,
// which has no copy here.
void CPreferencesDlg::showValues() {
  checkRadio(m_codingButtons, m_nCoding);
  checkRadio(m_copyButtons, m_nCopyOption);
  checkRadio(m_legendButtons, m_nDropLegend);
  m_dropLogoBox->setChecked(m_bDropLogo != 0);
  m_defineFrameBox->setChecked(m_bDefineFrame != 0);
  m_stripLocationBox->setChecked(m_prefs.StripLocation == 1);
}

// Only the three radio groups and the location box are written into m_prefs; the two check boxes
// reach m_prefs only through OnSaveSettings.
void CPreferencesDlg::readChoices() {
  m_prefs.OptimizeCoding = checkedRadio(m_codingButtons);
  m_prefs.CopyOption = checkedRadio(m_copyButtons);
  m_prefs.DropLegend = checkedRadio(m_legendButtons);
  m_prefs.StripLocation = m_stripLocationBox->isChecked() ? 1 : 0;
}

// The check box states go only into m_bDropLogo and m_bDefineFrame, while readChoices, run after
// QDialog::accept(), writes the radio choices and StripLocation into m_prefs.
void CPreferencesDlg::accept() {
  m_bDropLogo = m_dropLogoBox->isChecked() ? 1 : 0;
  m_bDefineFrame = m_defineFrameBox->isChecked() ? 1 : 0;
  QDialog::accept();
  readChoices();
}

// Everything the dialog shows goes into m_prefs first, check boxes included, so the file receives
// the current screen state; errno from the failed write names the cause in the message.
void CPreferencesDlg::OnSaveSettings() {
  readChoices();
  m_bDropLogo = m_dropLogoBox->isChecked() ? 1 : 0;
  m_bDefineFrame = m_defineFrameBox->isChecked() ? 1 : 0;
  m_prefs.DropLogo = m_bDropLogo;
  m_prefs.DefineFrame = m_bDefineFrame;
  if (project::WriteSettingsFile(m_settingsPath, m_prefs) == 0)
    platform::showMessage(this,
                          {project::settingsNotSavedText(m_settingsPath, errno), "", platform::MessageIcon::Warning});
}

// ReadSettingsFile leaves fields unchanged when the file is missing; all copies are then refreshed
// from m_prefs and shown again, while the paste quality, which is not in the file, stays as it
// was.
void CPreferencesDlg::OnLoadSettings() {
  project::ReadSettingsFile(m_settingsPath, m_prefs);
  m_bDropLogo = m_prefs.DropLogo;
  m_bDefineFrame = m_prefs.DefineFrame;
  m_nCoding = m_prefs.OptimizeCoding;
  m_nCopyOption = m_prefs.CopyOption;
  m_nDropLegend = m_prefs.DropLegend;
  showValues();
}
