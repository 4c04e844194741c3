#pragma once

#include "cleaning/travaux_nettoyage.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace sorvane {

class LigneElement;

// The estimate as the window shows it: the temporary files on a line, the
// trash on the next, each with its size and number of items.
QString texte_estimation(const EstimationNettoyage& estimation);

// The window a full disk's fix button opens. Above, the automatic clean
// with what it will free, the temporary files and the trash apart; the trash
// is emptied only after a confirmation that lists all it holds, and only what
// that list named. Below, the largest items of the personal folders, none
// ticked in advance, which go to the trash only after a confirmation that
// names each of them; the window then stays, with the trash's new contents
// worked out again and offered to the clean.
//
// The estimate, the scan, the clean and the moves all run on workers: the
// window opens at once and never freezes. It ends accepted only when something
// was really freed, whichever way it is closed. Closing never waits for the
// estimate or the scan, whose results then go nowhere; closed during a clean or
// a move, it waits for it, its Close button saying so, tells what it did and
// then closes.
class FenetreLibererPlace : public QDialog {
  Q_OBJECT

 public:
  explicit FenetreLibererPlace(QWidget* parent = nullptr, OperationsNettoyage operations = {});
  ~FenetreLibererPlace() override;

  const std::vector<LigneElement*>& lignes() const { return lignes_; }
  // True once an automatic clean has freed bytes.
  bool nettoyage_auto_fait() const { return nettoyage_auto_fait_; }

  void done(int resultat) override;

 private:
  void _estimation_recue(const EstimationNettoyage& estimation);
  void _estimer();
  void _analyser();
  void _nettoyer();
  void _nettoyage_termine(const ResultatNettoyage& resultat);
  void _elements_recus(const std::vector<ElementVolumineux>& elements);
  void _mettre_a_jour_selection();
  void _envoyer();
  void _envoi_termine(const ResultatNettoyage& resultat);
  void _ordonner_tabulation();
  bool _occupe() const;

  OperationsNettoyage operations_;
  std::vector<LigneElement*> lignes_;
  bool nettoyage_auto_fait_ = false;
  bool envoi_fait_ = false;           // at least one chosen item went to the trash
  bool estimation_recue_ = false;     // the estimate shown is the current one
  EstimationNettoyage derniere_estimation_;  // what the clean's confirmation lists
  bool nettoyage_lance_ = false;      // the clean runs once per opening
  bool nettoyage_en_cours_ = false;
  bool envoi_en_cours_ = false;
  bool fermeture_demandee_ = false;   // closed during a clean or a move: ends with it
  bool ferme_ = false;                // results arriving after the close change nothing

  QPointer<EstimationAutoThread> thread_estimation_;
  QPointer<AnalyseElementsThread> thread_;
  QPointer<NettoyageAutoThread> thread_nettoyage_;
  QPointer<EnvoiCorbeilleThread> thread_envoi_;

  QLabel* estimation_ = nullptr;
  QPushButton* bouton_nettoyer_ = nullptr;
  QLabel* sous_titre_ = nullptr;
  QWidget* contenu_liste_ = nullptr;
  QVBoxLayout* liste_ = nullptr;
  QLabel* selection_ = nullptr;
  QPushButton* bouton_fermer_ = nullptr;
  QPushButton* bouton_envoyer_ = nullptr;
};

}  // namespace sorvane
