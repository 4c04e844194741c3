#pragma once

#include "actions/actions_systeme.h"
#include "bridge/rapport.h"
#include "interface/fenetres_ecran.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace sorvane {

// One finding in the findings area: what was found and why it matters, what
// to do and where, the technical line, and at most one fix button, which acts
// only after the user agrees. A fix changes the button alone; the card's texts
// stay those of the analysis.
class CarteConstat : public QFrame {
  Q_OBJECT

 public:
  explicit CarteConstat(const Constat& constat, QWidget* parent = nullptr);

  const Constat& constat() const { return constat_; }

  using ListerGourmands = std::function<std::vector<ProcessusGourmand>(int limite)>;
  // Where the memory fix finds its candidates; tests put their own child
  // process in place of the machine's programs. An empty function goes back to
  // the machine's.
  static void definir_lister_gourmands(ListerGourmands lister);

  using CompterFenetres = std::function<std::optional<int>(const Constat& constat)>;
  // What counts an application's windows on screen; tests stand a count in for
  // a display they do not have. An empty function goes back to the screen's.
  static void definir_compter_fenetres(CompterFenetres compter);

  using ExaminerFermeture =
      std::function<VerdictFermeture(const QString& nom, std::optional<qint64> pid, std::optional<qint64> date)>;
  // What tells the card what a close would do now; tests stand a verdict in for
  // processes they cannot start, such as the desktop's own. The close itself
  // always checks the machine again. An empty function goes back to the machine's.
  static void definir_examiner_fermeture(ExaminerFermeture examiner);

 private:
  QPushButton* _bouton_reparation(const QString& type_action, const QString& libelle, bool secondaire);
  static QPushButton* _badge_non_pris_en_charge();

  void _reparer(const QString& type_action, QPushButton* bouton);
  static void _marquer(QPushButton* bouton, const QString& libelle);

  void _fermer(QPushButton* bouton);
  void _redemarrer(QPushButton* bouton, const QString& preambule = {});
  void _reglages_navigateur(QPushButton* bouton);
  void _liberer_place(QPushButton* bouton);
  void _gerer_memoire(QPushButton* bouton);
  void _ouvrir_gestionnaire_taches(QPushButton* bouton);
  void _plan_alimentation(QPushButton* bouton);
  void _desactiver_hibernation(QPushButton* bouton);
  void _gerer_demarrage(QPushButton* bouton);
  void _limiter_cpu(QPushButton* bouton);

  // Closes one program by number and marks the button once it has gone; a
  // failure is shown.
  // `date_analyse`: when the program was named (seconds since the epoch), so
  // that a later program under its number is never closed.
  void _fermer_et_marquer(const QString& nom, std::optional<qint64> pid, std::optional<qint64> date_analyse,
                          QPushButton* bouton);
  // Waits, without holding the window, for a program asked to close to end,
  // forces it when it takes too long, then marks the button.
  void _suivre_fermeture(const ProcessusAFermer& processus, QPushButton* bouton);

  static inline ListerGourmands lister_gourmands_ = lister_processus_gourmands;
  static VerdictFermeture examiner_machine(const QString& nom, std::optional<qint64> pid, std::optional<qint64> date) {
    return examiner_fermeture(nom, pid, date);
  }
  static inline ExaminerFermeture examiner_fermeture_ = examiner_machine;
  static inline CompterFenetres compter_fenetres_ = fenetres_de_l_application;

  Constat constat_;
};

}  // namespace sorvane
