#pragma once

#include <QFrame>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace sorvane {

// What the monitoring card asks of the system. Called on a worker thread,
// except est_active when the window closes.
struct OperationsSurveillance {
  std::function<bool()> est_active;
  std::function<bool()> activer;  // with the default interval
  std::function<bool()> desactiver;
  std::function<QString()> derniere_erreur;
  // What the files on disk record, read on the interface thread; empty, or
  // answering none, where only the system knows.
  std::function<std::optional<bool>()> etat_enregistre;
  // Whether the watcher program is in its place; empty where it is not known.
  std::function<bool()> veilleur_present;
};

// The scheduler of the platform being built.
OperationsSurveillance operations_systeme();

struct ReponseSurveillance {
  bool active = false;
  bool echec_activation = false;
  bool veilleur_absent = false;  // the failure's cause: the watcher program missing
  QString detail;  // the failure's detail, possibly empty
};

// The card's worker: one question or one switch, then the state as the
// system tells it afterwards. A service manager that does not answer holds
// this thread for its time-out, never the window.
class DemandeSurveillance : public QThread {
  Q_OBJECT

 public:
  // A toggle asks the system first and acts on its answer, never on what the
  // card last showed.
  enum class Geste { lire, basculer };

  DemandeSurveillance(Geste geste, OperationsSurveillance operations);

 signals:
  void repondu(const sorvane::ReponseSurveillance& reponse);

 protected:
  void run() override;

 private:
  Geste geste_;
  OperationsSurveillance operations_;
};

// The discreet card that switches the background monitoring on and off. It
// keeps no state of its own beyond what the system last answered: it opens on
// what the files on disk record, asks the system at once to confirm, and asks
// again after every switch and after a language switch.
class CarteSurveillance : public QFrame {
  Q_OBJECT

 public:
  explicit CarteSurveillance(QWidget* parent = nullptr);

  // Re-applies the texts in the active language and asks the system again.
  void retraduire();

  // Asks the system now, on the calling thread, within the commands'
  // time-out; when monitoring is on, tells the user it keeps running after
  // `fenetre` closes.
  void annoncer_fermeture(QWidget* fenetre);

  QLabel* titre() const { return titre_surveillance_; }
  QLabel* detail() const { return detail_surveillance_; }
  QPushButton* bouton() const { return bouton_surveillance_; }
  // The state shown: the system's last answer, or before it what the disk
  // records; none when neither is known.
  std::optional<bool> active() const { return active_; }
  // A question or a switch is on its way.
  bool occupee() const { return demandes_en_cours_ > 0; }

  // Tests put their own operations in place; empty functions go back to the
  // system's.
  static void definir_operations(OperationsSurveillance operations);

 signals:
  // The card shows a new answer of the system.
  void mise_a_jour();

 private:
  void _rafraichir_surveillance();
  void _basculer_surveillance();
  void _demander(DemandeSurveillance::Geste geste);
  void _recevoir(int numero, DemandeSurveillance::Geste geste, const ReponseSurveillance& reponse);
  void _afficher();

  QLabel* titre_surveillance_;
  QLabel* detail_surveillance_;
  QPushButton* bouton_surveillance_;
  std::optional<bool> active_;
  int demandes_en_cours_ = 0;
  int derniere_demande_ = 0;  // only the latest answer is shown
  bool basculement_ = false;  // a switch is on its way: the button waits for it
  bool rendre_focus_ = false;
};

}  // namespace sorvane
