/*
 * Runs the system's open or save dialog for a dialog component and stores the chosen path back in
 * it. The component's filter string is first rewritten into Qt's form.
 */
#include <QFileDialog>
#include <QStringList>

#include "platform/controls/Dialogs.h"
#include "platform/qt/QtPeers.h"
#include "platform/qt/QtText.h"

namespace qtbackend {

namespace {

// "Text files (*.txt)|*.txt|All files|*.*" as Qt's "Text files (*.txt);;All files (*.*)".
QString QtFilter(const std::string& filter) {
  const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  QStringList out;
  // Parts are read in pairs of name and masks, and a last part without a partner is dropped.
  // "Pictures|*.png;*.jpg" becomes "Pictures (*.png *.jpg)", and an empty filter gives an empty
  // string.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    const QString masks = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    if (!name.contains(QLatin1Char('('))) name += QStringLiteral(" (") + masks + QLatin1Char(')');
    out << name;
  }
  return out.join(QStringLiteral(";;"));
}

}  // namespace

bool ChooseFileForDialog(controls::TOpenDialog& dialog, bool save, QWidget* owner) {
  const QString filter = QtFilter(dialog.Filter());
  // A file name already set wins over InitialDir as the starting point.
  const QString start = PathToQt(dialog.FileName().empty() ? dialog.InitialDir() : dialog.FileName());
  const QString title = ToQt(dialog.Title());
  const QString chosen = save ? QFileDialog::getSaveFileName(owner, title, start, filter)
                              : QFileDialog::getOpenFileName(owner, title, start, filter);
  // Qt returns an empty string when the user cancels; the component then keeps its old file name.
  if (chosen.isEmpty()) return false;
  dialog.SetFileName(PathFromQt(chosen));
  return true;
}

}  // namespace qtbackend
