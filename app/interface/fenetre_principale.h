#pragma once

#include "bridge/rapport.h"
#include "export/parametres_pro.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QAbstractAnimation;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace sorvane {

class AnalyseThread;
class BlocVerdict;
class CarteConstat;
class CarteSurveillance;

inline const QString NOM_APPLICATION = QStringLiteral("Sorvane");

// The time of the last analysis as the home screen says it; `maintenant` and
// `horodatage` in seconds since the epoch.
QString libelle_dernier_scan(std::optional<double> horodatage, double maintenant);

// The application's one permanent window: the verdict, the analyse button, the
// findings and a footer of links.
class FenetrePrincipale : public QWidget {
  Q_OBJECT

 public:
  explicit FenetrePrincipale(QWidget* parent = nullptr);

  void lancer();

  const std::optional<Rapport>& rapport() const { return rapport_; }
  const std::optional<Rapport>& rapport_avant() const { return rapport_avant_; }
  bool analyse_en_cours() const { return en_analyse_; }
  BlocVerdict* verdict() const { return verdict_; }
  QPushButton* bouton() const { return bouton_; }
  QPushButton* bouton_dernier_scan() const { return bouton_dernier_scan_; }
  QLabel* rassurance() const { return rassurance_; }
  CarteSurveillance* carte_surveillance() const { return carte_surveillance_; }
  QPushButton* lien_rapport() const { return lien_rapport_; }
  QPushButton* bouton_exporter() const { return bouton_exporter_; }
  QPushButton* bouton_parametres_pro() const { return bouton_parametres_pro_; }
  QPushButton* bouton_langue() const { return bouton_langue_; }
  QScrollArea* zone() const { return zone_; }
  // The items of the findings area, top to bottom.
  std::vector<QWidget*> elements() const;
  const std::vector<std::pair<QString, QPointer<CarteConstat>>>& cartes_par_regle() const {
    return cartes_par_regle_;
  }

  const ParametresPro& parametres_pro() const { return parametres_pro_; }

  // The card of a line's own finding; for a line in alert without one, the
  // card of the finding that accounts for it.
  CarteConstat* _carte_pour_point(const QString& cle, const QString& etat = {}) const;
  void _aller_a_probleme(QWidget* carte);

  // The footer's export: the client's name, the target file, then the PDF
  // with the report shown before as its comparison.
  void _exporter_rapport();
  // The client's name, trimmed, and whether the user confirmed.
  std::pair<QString, bool> _demander_nom_client();
  void _ouvrir_parametres_pro();

 protected:
  void closeEvent(QCloseEvent* evenement) override;

 private:
  void _charger_dernier();
  void _reussi(const Rapport& rapport);
  void _echoue(const QString& message);
  void _afficher_resultat(const Rapport& rapport, bool depuis_analyse);
  void _fin();
  // Gives the keys to the verdict when the control that had them is gone.
  void _focus_au_verdict();
  void _garder_la_langue();
  void _ouvrir_rapport();
  void _basculer_langue();
  void _rafraichir_textes();
  QString _libelle_bouton_analyser() const;
  void _libeller_bouton();
  void _ordonner_tabulation();
  QString _libelle_dernier_scan() const;

  QFrame* _bandeau(const std::vector<Controle>& controles);
  QFrame* _bandeau_repos();
  QFrame* _carte_bilan_repliable(const std::vector<Controle>& controles);
  void _detail_tuile(std::string_view libelle_cle, const std::vector<Controle>& sous_controles);

  void _ajouter(QWidget* element);
  void _fondre(QWidget* element, int delai_ms);
  void _vider();
  void _agrandir();
  int _hauteur_repos();

  std::optional<Rapport> rapport_;
  std::optional<Rapport> rapport_avant_;
  // A stored last result was there when the window was built; it is read
  // when the user asks for it.
  bool dernier_rapport_present_ = false;
  ParametresPro parametres_pro_;
  QPointer<AnalyseThread> thread_;
  bool en_analyse_ = false;
  // An analysis has ended or a report has been shown: the button then offers
  // to analyse again.
  bool deja_analyse_ = false;
  std::optional<QString> message_echec_;
  std::vector<std::pair<QString, QPointer<CarteConstat>>> cartes_par_regle_;
  std::vector<QPointer<QAbstractAnimation>> animations_;
  QPointer<QFrame> bandeau_repos_;

  BlocVerdict* verdict_;
  QPushButton* bouton_;
  QPushButton* bouton_dernier_scan_;
  QLabel* rassurance_;
  CarteSurveillance* carte_surveillance_;
  QScrollArea* zone_;
  QVBoxLayout* constats_;
  QPushButton* lien_rapport_;
  QPushButton* bouton_exporter_;
  QPushButton* bouton_parametres_pro_;
  QPushButton* bouton_langue_;
};

}  // namespace sorvane
