#include "bridge/i18n.h"

#include "bridge/lecture_bornee.h"
#include "bridge/stockage.h"
#include "common/chemins_utilisateur.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <nlohmann/json.hpp>

#include <atomic>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <unordered_map>

namespace sorvane {

namespace {

// Written by the interface thread, read once per analysis by the worker that
// builds the engine's command line: an index is enough and needs no lock.
std::atomic<int> _langue_active{0};

// The few texts that name the system's own tools come in the form of the
// platform this build is for.
#ifdef Q_OS_WIN
constexpr bool POUR_WINDOWS = true;
#else
constexpr bool POUR_WINDOWS = false;
#endif

constexpr Texte TEXTES[] = {
    {"app.bouton_analyser",
     "Analyser mon ordinateur",
     "Analyze my computer"},
    {"app.bouton_analyser_de_nouveau",
     "Analyser à nouveau",
     "Analyze again"},
    {"app.bouton_dernier_scan",
     "Voir le dernier résultat",
     "View last result"},
    {"app.analyse_en_cours",
     "Analyse en cours",
     "Analyzing"},
    {"app.lien_rapport",
     "Voir le détail technique",
     "View technical report"},
    {"app.bouton_rassurance",
     "Rapide et sans danger · environ 30 secondes",
     "Quick & safe · about 30 seconds"},
    {"app.dernier_scan_jamais",
     "Aucune analyse effectuée pour l'instant",
     "No scan yet"},
    {"app.dernier_scan_aujourdhui",
     "Dernière analyse : aujourd'hui à {heure}",
     "Last scan: today at {heure}"},
    {"app.dernier_scan_hier",
     "Dernière analyse : hier",
     "Last scan: yesterday"},
    {"app.dernier_scan_jours",
     "Dernière analyse : il y a {n} jours",
     "Last scan: {n} days ago"},
    {"export.label_action",
     "Action",
     "Action"},
    {"export.bouton",
     "Exporter le rapport",
     "Export report"},
    {"export.dialogue_titre",
     "Informations client",
     "Client information"},
    {"export.champ_client",
     "Nom du client (optionnel)",
     "Client name (optional)"},
    {"export.bouton_generer",
     "Générer le PDF",
     "Generate PDF"},
    {"export.filtre_pdf",
     "PDF (*.pdf)",
     "PDF (*.pdf)"},
    {"export.filtre_image",
     "Images (*.png *.jpg *.jpeg)",
     "Images (*.png *.jpg *.jpeg)"},
    {"export.parametres_pro",
     "Paramètres Pro",
     "Pro settings"},
    {"export.champ_entreprise",
     "Nom de votre entreprise (optionnel)",
     "Your company name (optional)"},
    {"export.champ_logo",
     "Logo (optionnel)",
     "Logo (optional)"},
    {"export.bouton_choisir_logo",
     "Choisir un logo…",
     "Choose a logo…"},
    {"export.aucun_logo",
     "Aucun logo choisi",
     "No logo chosen"},
    {"export.bouton_enregistrer",
     "Enregistrer",
     "Save"},
    {"export.succes_titre",
     "Rapport exporté",
     "Report exported"},
    {"export.succes_message",
     "Enregistré : {chemin}",
     "Saved: {chemin}"},
    {"export.echec_titre",
     "Échec de l'export",
     "Export failed"},
    {"resume.tout_va_bien",
     "Tout va bien",
     "Everything is fine"},
    {"resume.probleme_un",
     "1 problème",
     "1 problem"},
    {"resume.problemes_n",
     "{n} problèmes",
     "{n} problems"},
    {"resume.vigilance_un",
     "1 point à surveiller",
     "1 thing to watch"},
    {"resume.vigilances_n",
     "{n} points à surveiller",
     "{n} things to watch"},
    {"resume.jointure",
     " et ",
     " and "},
    {"bilan.non_evalue_info",
     "Ce point n'a pas pu être vérifié sur votre machine — ce n'est ni bon ni mauvais signe, juste une information indisponible.",
     "This could not be checked on your computer — it's neither a good nor a bad sign, just information we don't have."},
    {"bilan.titre",
     "Bilan des vérifications",
     "Verification summary"},
    {"bilan.reduire",
     "Afficher les {n} contrôles",
     "Show {n} checks"},
    {"bilan.resume_ok",
     "**{total}** points vérifiés — **{ok}** conformes",
     "**{total}** points verified — **{ok}** are OK"},
    {"bilan.resume_problemes",
     "**{total}** points vérifiés — **{ok}** conformes, **{alerte}** à surveiller",
     "**{total}** verified — **{ok}** OK, **{alerte}** to watch"},
    {"bilan.compte_examines",
     "**{total}** points examinés — {detail}",
     "**{total}** examined — {detail}"},
    {"bilan.compte_conformes",
     "**{n}** conformes",
     "**{n}** OK"},
    {"bilan.compte_a_surveiller",
     "**{n}** à surveiller",
     "**{n}** to watch"},
    {"bilan.compte_pour_information",
     "**{n}** pour information",
     "**{n}** for information"},
    {"bilan.compte_non_verifies",
     "**{n}** non vérifiés",
     "**{n}** not checked"},
    {"bilan.compte_sans_objet",
     "**{n}** sans objet",
     "**{n}** not applicable"},
    {"lecteur.etat.ok",
     "conforme",
     "OK"},
    {"lecteur.etat.alerte",
     "en alerte",
     "alert"},
    {"lecteur.etat.info",
     "pour information",
     "for information"},
    {"lecteur.etat.non_evalue",
     "non vérifié",
     "not checked"},
    {"lecteur.etat.sans_objet",
     "sans objet",
     "not applicable"},
    {"surveillance.indisponible_titre",
     "Indisponible",
     "Unavailable"},
    // The watcher's file missing, then any other reason: the system's own
    // words, when it gave some, follow either.
#ifdef Q_OS_WIN
    {"surveillance.indisponible_message",
     "Le fichier Surveillance.ps1 est introuvable.\nIl doit rester dans le même dossier que l'application.",
     "The Surveillance.ps1 file could not be found.\nIt must stay in the same folder as the application."},
    {"surveillance.echec_message",
     "La surveillance continue n'a pas pu être mise en place dans le Planificateur de tâches de Windows.",
     "Continuous monitoring could not be set up in the Windows Task Scheduler."},
#else
    {"surveillance.indisponible_message",
     "Le fichier Surveillance-Linux est introuvable.\nIl doit rester dans le même dossier que l'application.",
     "The Surveillance-Linux file could not be found.\nIt must stay in the same folder as the application."},
    {"surveillance.echec_message",
     "La surveillance continue n'a pas pu être activée.\nElle a besoin du gestionnaire de services de votre session (systemd).",
     "Continuous monitoring could not be turned on.\nIt needs your session's service manager (systemd)."},
#endif
    {"surveillance.titre",
     "Surveillance continue",
     "Continuous monitoring"},
    {"surveillance.disponible",
     "Prévient automatiquement en cas de problème, sans relancer l'analyse.",
     "Automatically warns you of problems, without running a new scan."},
    {"surveillance.active",
     "Activée — vous serez prévenu en cas de problème.",
     "Active — you'll be notified if a problem comes up."},
    {"surveillance.bouton_activer",
     "Activer",
     "Turn on"},
    {"surveillance.bouton_desactiver",
     "Désactiver",
     "Turn off"},
    {"surveillance.fermeture_titre",
     "La surveillance continue reste active",
     "Continuous monitoring stays on"},
#ifdef Q_OS_WIN
    {"surveillance.fermeture_message",
     "Sorvane va se fermer, mais la surveillance continue reste active en arrière-plan : c'est une tâche très légère qui utilise très peu de mémoire, elle ne ralentit pas votre ordinateur. Vous serez prévenu par une notification Windows en cas de problème.\n\nPour l'arrêter, rouvrez Sorvane et cliquez sur « Désactiver » dans la carte « Surveillance continue ».",
     "Sorvane is closing, but continuous monitoring stays active in the background: it is a very lightweight task that uses very little memory, it will not slow down your computer. You will be notified by a Windows notification if a problem comes up.\n\nTo turn it off, reopen Sorvane and click « Turn off » in the « Continuous monitoring » card."},
#else
    {"surveillance.fermeture_message",
     "Sorvane va se fermer, mais la surveillance continue reste active en arrière-plan : c'est une tâche très légère qui utilise très peu de mémoire, elle ne ralentit pas votre ordinateur. Vous serez prévenu par une notification de votre bureau en cas de problème.\n\nPour l'arrêter, rouvrez Sorvane et cliquez sur « Désactiver » dans la carte « Surveillance continue ».",
     "Sorvane is closing, but continuous monitoring stays active in the background: it is a very lightweight task that uses very little memory, it will not slow down your computer. You will be notified by a desktop notification if a problem comes up.\n\nTo turn it off, reopen Sorvane and click « Turn off » in the « Continuous monitoring » card."},
#endif
    {"etat.reparer",
     "À RÉPARER",
     "TO FIX"},
    {"etat.surveiller",
     "À SURVEILLER",
     "TO WATCH"},
    {"etat.savoir",
     "BON À SAVOIR",
     "GOOD TO KNOW"},
    {"verdict.bonjour",
     "Faisons le point sur votre ordinateur",
     "Let's check your computer's health"},
    {"verdict.attente",
     "Un diagnostic rapide et sans risque pour savoir ce qui le ralentit.",
     "A quick, safe scan to find out what's slowing it down."},
    {"verdict.analyse_titre",
     "J'observe votre ordinateur",
     "Looking at your computer"},
    {"verdict.analyse_detail",
     "Cela prend une trentaine de secondes. Vous pouvez continuer à travailler.",
     "This takes about thirty seconds. You can keep working in the meantime."},
    {"verdict.tout_va_bien",
     "Tout va bien",
     "Everything looks good"},
    {"verdict.rien_a_faire",
     "Votre ordinateur se porte bien. Il n'y a rien à faire.",
     "Your computer is doing fine. There's nothing to do."},
    {"verdict.probleme_un",
     "1 problème trouvé",
     "1 problem found"},
    {"verdict.problemes_n",
     "{n} problèmes trouvés",
     "{n} problems found"},
    {"verdict.vigilance_un",
     "1 point à surveiller",
     "1 thing to watch"},
    {"verdict.vigilances_n",
     "{n} points à surveiller",
     "{n} things to watch"},
    {"verdict.echec_titre",
     "L'analyse n'a pas abouti",
     "The scan didn't complete"},
    {"verdict.progres",
     "Contrôle {etape} sur {total} — {libelle}",
     "Check {etape} of {total} — {libelle}"},
    {"verdict.progres_attente",
     "Contrôle {etape} sur {total} — {libelle} ({attente})",
     "Check {etape} of {total} — {libelle} ({attente})"},
    {"bandeau.pas_encore",
     "Pas encore analysé",
     "Not scanned yet"},
    {"bandeau.place",
     "Place",
     "Storage"},
    {"bandeau.memoire",
     "Mémoire vive",
     "Memory (RAM)"},
    {"bandeau.demarrage",
     "Démarrage",
     "Startup"},
    {"bandeau.systeme",
     "Système",
     "System"},
    {"action.plan_alimentation.libelle",
     "Remettre sur Équilibré",
     "Set to Balanced"},
    {"action.plan_alimentation.titre",
     "Confirmer",
     "Confirm"},
    {"action.plan_alimentation.message",
     POUR_WINDOWS
         ? "Le plan d'alimentation de Windows sera remis sur « Équilibré ».\n\nCela change uniquement la vitesse du processeur, pas vos fichiers ni les programmes ouverts."
         : "Le profil d'énergie de votre système sera remis sur « Équilibré ».\n\nCela change uniquement la vitesse du processeur, pas vos fichiers ni les programmes ouverts.",
     POUR_WINDOWS
         ? "Windows' power plan will be set back to \"Balanced\".\n\nThis only changes processor speed — not your files or open programs."
         : "Your system's power profile will be set back to \"Balanced\".\n\nThis only changes processor speed — not your files or open programs."},
    {"action.plan_alimentation.fait",
     "Fait",
     "Done"},
    {"action.plan_alimentation.message_reglages",
     "Les réglages d'énergie de votre système vont s'ouvrir : si un mode « Équilibré » y est proposé, choisissez-le.\n\nCela change uniquement la vitesse du processeur, pas vos fichiers ni les programmes ouverts.",
     "Your system's power settings will open: if a \"Balanced\" mode is offered there, choose it.\n\nThis only changes processor speed — not your files or open programs."},
    {"action.plan_alimentation.libelle_reglages",
     "Ouvrir les réglages",
     "Open settings"},
    {"action.plan_alimentation.reglages_ouverts",
     "Réglages ouverts",
     "Settings opened"},
    {"action.fermer.session",
     "« {nom} » fait partie de ce qui fait tenir votre session (affichage, son, mots de passe, accès aux fichiers) : le fermer pourrait fermer aussi vos programmes ouverts, sans rien enregistrer. Mieux vaut redémarrer.",
     "\"{nom}\" is part of what holds your session together (display, sound, passwords, file access): closing it could close your open programs too, without saving anything. Restarting is safer."},
    {"action.fermer.refus_session",
     "ce programme fait partie de votre session",
     "this program is part of your session"},
    {"action.fermer.autre_compte",
     "ce programme appartient à un autre compte",
     "this program belongs to another account"},
    {"action.fermer.plusieurs",
     "plusieurs programmes portent ce nom : fermez celui qui convient depuis le Gestionnaire des tâches",
     "several programs bear this name: close the right one from the Task Manager"},
    {"action.desactiver_hibernation.libelle",
     "Désactiver",
     "Disable"},
    {"action.desactiver_hibernation.titre",
     "Confirmer la désactivation",
     "Confirm disable"},
    {"action.desactiver_hibernation.message",
     "Ceci désactivera le démarrage rapide et la mise en veille prolongée pour forcer de vrais redémarrages (nécessite les droits administrateur).\n\nVoulez-vous continuer ?",
     "This will disable fast startup and hibernation to force true reboots (requires administrator rights).\n\nDo you want to continue?"},
    {"action.desactiver_hibernation.fait",
     "Désactivé",
     "Disabled"},
    {"action.limiter_cpu.titre_fenetre",
     "Réduire la charge du processeur",
     "Reduce processor load"},
    {"action.limiter_cpu.intro",
     "Utile pendant que vous utilisez encore un programme gourmand (un jeu, par exemple) : le processeur travaillera un peu moins vite, ce qui chauffe moins, sans avoir à fermer quoi que ce soit.",
     "Useful while you're still using a demanding program (a game, for example): the processor will run a bit slower, which means less heat, without having to close anything."},
    {"action.limiter_cpu.deja_active",
     "Une limite de {valeur} % est déjà active.",
     "A {valeur}% limit is already active."},
    {"action.limiter_cpu.mini",
     "{valeur} % (mini)",
     "{valeur}% (min)"},
    {"action.limiter_cpu.aucune_limite",
     "100 % (aucune limite)",
     "100% (no limit)"},
    {"action.limiter_cpu.remettre_plus_tard",
     "Vous pourrez remettre 100 % à tout moment depuis ce même écran.",
     "You can set it back to 100% at any time from this same screen."},
    {"action.limiter_cpu.bouton_retirer",
     "Remettre à 100 %",
     "Set back to 100%"},
    {"action.limiter_cpu.bouton_appliquer",
     "Appliquer",
     "Apply"},
    {"action.limiter_cpu.remis_100",
     "Remis à 100 %",
     "Set back to 100%"},
    {"action.limiter_cpu.reduit_a",
     "Réduit à {valeur} %",
     "Reduced to {valeur}%"},
    {"action.limiter_cpu.curseur",
     "Vitesse maximale du processeur",
     "Processor top speed"},
    {"action.limiter_cpu.autorisation",
     "Votre mot de passe vous sera demandé. La limite tient jusqu'au prochain redémarrage de l'ordinateur.",
     "You will be asked for your password. The limit lasts until the computer restarts."},
    {"action.limiter_cpu.echec_titre",
     "Vitesse inchangée",
     "Speed unchanged"},
    {"action.limiter_cpu.non_reglable",
     "Cet ordinateur ne permet pas de limiter la vitesse de son processeur : rien n'a été changé.",
     "This computer does not let its processor's speed be limited: nothing was changed."},
    {"action.limiter_cpu.refusee",
     "L'autorisation n'a pas été donnée : la vitesse du processeur n'a pas changé.",
     "Permission was not given: the processor's speed has not changed."},
    {"action.limiter_cpu.echec",
     "La vitesse du processeur n'a pas pu être changée.",
     "The processor's speed could not be changed."},
    {"action.limiter_cpu.deja_sans_limite",
     "Aucune limite n'est en place : le processeur tourne déjà à sa vitesse maximale. Rien n'a été changé et aucun mot de passe n'a été demandé.",
     "No limit is in place: the processor already runs at its top speed. Nothing was changed and no password was asked for."},
    {"action.limiter_cpu.sans_aide_installee",
     "Limiter la vitesse du processeur demande Sorvane installé depuis son paquet, ou l'outil cpupower du système : rien n'a été changé.",
     "Limiting the processor's speed needs Sorvane installed from its package, or the system's cpupower tool: nothing was changed."},
    {"bouton.fermer",
     "Fermer",
     "Close"},
    {"bouton.annuler",
     "Annuler",
     "Cancel"},
    {"bouton.jai_compris",
     "J'ai compris",
     "Got it"},
    {"rapport.indisponible_titre",
     "Rapport indisponible",
     "Report unavailable"},
    {"rapport.indisponible_message",
     "Relancez une analyse pour régénérer le rapport.",
     "Run a new scan to regenerate the report."},
    {"detail.eco_navigateur.titre",
     "Économie de mémoire du navigateur",
     "Browser memory saving"},
    {"detail.eco_navigateur.message",
     "Les navigateurs modernes savent mettre en veille les onglets inutilisés pour libérer de la mémoire tout seuls.\n\nCe réglage n'a jamais été modifié sur cet ordinateur : il est donc à la valeur d'origine du navigateur. Sur les versions récentes, cette fonctionnalité est déjà activée par défaut, c'est pourquoi ce point est marqué en bon état.\n\nRien à faire ici. Si la mémoire du navigateur devient un problème, la façon la plus rapide de la libérer reste de fermer les onglets inutilisés.",
     "Modern browsers can put unused tabs to sleep on their own to free up memory.\n\nThis setting has never been changed on this computer, so it is at the browser's original value. In recent versions this feature is already turned on by default, which is why this point is marked as fine.\n\nNothing to do here. If browser memory does become a problem, the fastest way to free it is still to close unused tabs."},
    {"detail.titre",
     "Détail technique",
     "Technical detail"},
    {"detail.machine.titre",
     "Cet ordinateur",
     "This computer"},
    {"detail.machine.nom",
     "Nom",
     "Name"},
    {"detail.machine.modele",
     "Modèle",
     "Model"},
    {"detail.machine.processeur",
     "Processeur",
     "Processor"},
    {"detail.machine.memoire",
     "Mémoire vive",
     "Memory (RAM)"},
    {"detail.machine.age",
     "Âge (date du BIOS)",
     "Age (BIOS date)"},
    {"detail.machine.systeme",
     "Système",
     "System"},
    {"detail.machine.allume_depuis",
     "Allumé depuis",
     "Powered on for"},
    {"detail.machine.jours",
     "{n} jour(s)",
     "{n} day(s)"},
    {"detail.machine.administrateur",
     "Droits administrateur",
     "Administrator rights"},
    {"detail.machine.oui",
     "Oui",
     "Yes"},
    {"detail.machine.non",
     "Non",
     "No"},
    {"detail.machine.date_analyse",
     "Analyse effectuée le",
     "Scan performed on"},
    {"detail.machine.portable",
     "portable",
     "laptop"},
    {"detail.machine.fixe",
     "fixe",
     "desktop"},
    {"detail.traitement.titre",
     "Ce que l'application peut faire",
     "What the app can do"},
    {"detail.traitement.auto",
     "Corrigé automatiquement",
     "Fixed automatically"},
    {"detail.traitement.assistee",
     "Accompagnement proposé",
     "Guided help offered"},
    {"detail.traitement.manuelle",
     "Hors de portée d'un logiciel",
     "Beyond what software can fix"},
    {"detail.traitement.non_definie",
     "Sans traitement défini",
     "Not yet handled"},
    {"detail.processus.titre",
     "Programmes les plus actifs pendant l'analyse",
     "Most active programs during the scan"},
    {"detail.processus.colonne_coeur",
     "% d'un cœur",
     "% of one core"},
    {"detail.processus.colonne_machine",
     "% machine",
     "% of machine"},
    {"detail.applications.titre",
     "Applications pendant l'analyse",
     "Applications during the scan"},
    {"detail.applications.colonne_memoire",
     "Mémoire",
     "Memory"},
    {"detail.applications.colonne_processus",
     "Processus",
     "Processes"},
    {"detail.applications.memoire",
     "{go} Go",
     "{go} GB"},
    {"carte.application.fermeture_onglets",
     "Fermer l'application ferme ses {n} processus et ses {onglets} pages chargées, avec toutes ses fenêtres.",
     "Closing the application closes its {n} processes and its {onglets} loaded pages, with all its windows."},
    {"carte.application.fermeture_onglet",
     "Fermer l'application ferme ses {n} processus et sa page chargée, avec toutes ses fenêtres.",
     "Closing the application closes its {n} processes and its one loaded page, with all its windows."},
    {"carte.application.fermeture_fenetres",
     "Fermer l'application ferme ses {n} processus, et sans doute {fenetres} avec eux.",
     "Closing the application closes its {n} processes; {fenetres} may close with them."},
    {"carte.application.fermeture_fenetres_onglets",
     "Fermer l'application ferme ses {n} processus, et sans doute {fenetres} et {onglets} avec eux.",
     "Closing the application closes its {n} processes; {fenetres} and {onglets} may close with them."},
    {"carte.application.fenetre_une",
     "1 fenêtre",
     "1 window"},
    {"carte.application.fenetres_n",
     "{n} fenêtres",
     "{n} windows"},
    {"carte.application.onglet_un",
     "1 page chargée",
     "1 loaded page"},
    {"carte.application.onglets_n",
     "{n} pages chargées",
     "{n} loaded pages"},
    {"carte.application.fermeture",
     "Fermer l'application ferme ses {n} processus, avec toutes ses fenêtres et tous ses onglets ouverts.",
     "Closing the application closes its {n} processes, with all its open windows and tabs."},
    {"detail.processus.vide",
     "Aucun programme notable pendant la mesure.",
     "No notable program during the measurement."},
    {"detail.bouton_txt",
     "Ouvrir le fichier technique (.txt)",
     "Open the technical file (.txt)"},
    {"detail.ouverture_echec_titre",
     "Ouverture impossible",
     "Could not open the file"},
    {"detail.ouverture_echec_message",
     "Aucun programme n'a pu ouvrir le fichier technique :\n{chemin}",
     "No program could open the technical file:\n{chemin}"},
    {"export.erreur_dossier",
     "Le dossier choisi n'existe pas :\n{chemin}",
     "The chosen folder does not exist:\n{chemin}"},
    {"export.erreur_ecriture",
     "Le rapport n'a pas pu être enregistré ici :\n{chemin}\n\nChoisissez un autre emplacement, par exemple votre dossier Documents.",
     "The report could not be saved here:\n{chemin}\n\nChoose another place, such as your Documents folder."},
    {"export.erreur_incomplet",
     "Le rapport n'a pas pu être écrit en entier : le disque est peut-être plein.\n\nLibérez de la place ou choisissez un autre emplacement.",
     "The report could not be written in full: the disk may be full.\n\nFree up some space or choose another place."},
    {"navigateur.copier_titre",
     "À copier dans votre navigateur",
     "Paste this into your browser"},
    {"navigateur.copier_message",
     "Ouvrez votre navigateur, cliquez dans la barre d'adresse tout en haut, et collez ceci :\n\n{adresse}",
     "Open your browser, click the address bar at the top, and paste this:\n\n{adresse}"},
    // The Recycle Bin and the Desktop it sits on are Windows's; a Linux desktop
    // has a Trash, reached from the file manager.
    {"nettoyage.donnees_personnelles",
     "données personnelles ?",
     "personal data?"},
    {"nettoyage.confirmer_titre",
     "Vérifiez avant de continuer",
     "Check before continuing"},
    {"nettoyage.confirmer_envoyer_n",
     "Envoyer {n} élément(s) à la Corbeille ?",
#ifdef Q_OS_WIN
     "Send {n} item(s) to the Recycle Bin?"},
#else
     "Move {n} item(s) to the Trash?"},
#endif
    // A move to the trash frees nothing yet: the trash is on the same disk.
    {"nettoyage.confirmer_detail",
     "Voici exactement ce qui sera envoyé à la Corbeille ({taille}). Cette place ne revient qu'une fois la Corbeille vidée :",
#ifdef Q_OS_WIN
     "Here is exactly what will be sent to the Recycle Bin ({taille}). The space only comes back once the Recycle Bin is emptied:"},
#else
     "Here is exactly what will be moved to the Trash ({taille}). The space only comes back once the Trash is emptied:"},
#endif
    {"nettoyage.confirmer_sensibles",
     "⚠️  {n} élément(s) ci-dessus pourraient contenir des photos, vidéos ou documents personnels. Vérifiez bien les noms avant de continuer.",
     "⚠️  {n} item(s) above might contain personal photos, videos, or documents. Check the names carefully before continuing."},
    {"nettoyage.confirmer_rappel",
     "Rien n'est supprimé définitivement : tout part dans la Corbeille, vous pouvez annuler en cas d'erreur.",
#ifdef Q_OS_WIN
     "Nothing is permanently deleted: everything goes to the Recycle Bin, you can undo it if something goes wrong."},
#else
     "Nothing is permanently deleted: everything goes to the Trash, you can undo it if something goes wrong."},
#endif
    {"nettoyage.bouton_envoyer_corbeille",
     "Envoyer à la Corbeille",
#ifdef Q_OS_WIN
     "Send to Recycle Bin"},
#else
     "Move to Trash"},
#endif
    {"nettoyage.titre_fenetre",
     "Faire de la place",
     "Free up space"},
    {"nettoyage.titre",
     "Faire de la place sur votre disque",
     "Free up space on your drive"},
    {"nettoyage.recherche_en_cours",
     "Recherche des plus gros dossiers et fichiers en cours…",
     "Looking for your largest folders and files…"},
    {"nettoyage.avertissement_corbeille",
     "Rien n'est supprimé définitivement : tout part dans la Corbeille, vous pouvez toujours récupérer un élément par erreur.",
#ifdef Q_OS_WIN
     "Nothing is permanently deleted: everything goes to the Recycle Bin, you can always recover something deleted by mistake."},
#else
     "Nothing is permanently deleted: everything goes to the Trash, you can always recover something deleted by mistake."},
#endif
    {"nettoyage.rien_selectionne",
     "Rien de sélectionné",
     "Nothing selected"},
    {"nettoyage.n_elements_selectionnes",
     "{n} élément(s) sélectionné(s) — {taille} à envoyer à la Corbeille",
#ifdef Q_OS_WIN
     "{n} item(s) selected — {taille} to send to the Recycle Bin"},
#else
     "{n} item(s) selected — {taille} to move to the Trash"},
#endif
    {"nettoyage.auto_titre",
     "Nettoyage automatique",
     "Automatic cleanup"},
    {"nettoyage.auto_calcul",
     "Calcul de ce qui peut être libéré…",
     "Calculating what can be freed…"},
    {"nettoyage.auto_bouton",
     "Nettoyer maintenant",
     "Clean now"},
    {"nettoyage.auto_rien",
     "Rien à nettoyer de ce côté pour le moment.",
     "Nothing to clean up on this side for now."},
    {"nettoyage.auto_en_cours",
     "Nettoyage en cours…",
     "Cleaning up…"},
    {"nettoyage.envoi_en_cours",
     "Envoi à la Corbeille…",
#ifdef Q_OS_WIN
     "Sending to the Recycle Bin…"},
#else
     "Moving to the Trash…"},
#endif
    {"nettoyage.auto_fait",
     "Fait",
     "Done"},
    {"nettoyage.auto_libere",
     "✓  {taille} libérés.",
     "✓  {taille} freed."},
    {"nettoyage.aucun_element_trouve",
     "Aucun gros élément trouvé dans vos dossiers habituels.",
     "No large item found in your usual folders."},
    {"nettoyage.elements_trouves",
     "{n} éléments trouvés, représentant {taille} au total. Cochez ce que vous voulez supprimer.",
     "{n} items found, totalling {taille}. Check the ones you want to delete."},
    {"nettoyage.termine_titre",
     "Terminé",
     "Done"},
    {"nettoyage.termine_message",
     "{n} élément(s) envoyé(s) à la Corbeille ({taille}).",
#ifdef Q_OS_WIN
     "{n} item(s) sent to the Recycle Bin ({taille})."},
#else
     "{n} item(s) moved to the Trash ({taille})."},
#endif
    {"nettoyage.termine_place",
     "\nLe disque n'a encore rien gagné : cette place revient quand la Corbeille est vidée. « Nettoyer maintenant » vous le propose, en vous montrant d'abord tout ce qu'elle contient.",
#ifdef Q_OS_WIN
     "\nNo space is freed yet: it comes back when the Recycle Bin is emptied. \"Clean now\" offers to do it, showing you first everything it holds."},
#else
     "\nNo space is freed yet: it comes back when the Trash is emptied. \"Clean now\" offers to do it, showing you first everything it holds."},
#endif
    {"nettoyage.termine_erreurs",
     "\n{n} élément(s) n'ont pas pu être supprimés.",
     "\n{n} item(s) could not be deleted."},
    // What a clean leaves in place on purpose, each line after what was
    // freed: never freed, never the user's fault.
    {"nettoyage.laisses_autre_systeme",
     "\n{n} élément(s) laissé(s) en place : ils se trouvent sur un autre disque ou partage, branché à cet endroit.",
     "\n{n} item(s) left in place: they are on another disk or share, attached at that spot."},
    {"nettoyage.laisses_en_usage",
     "\n{n} élément(s) laissé(s) en place : un programme ouvert s'en sert encore.",
     "\n{n} item(s) left in place: an open program is still using them."},
    {"nettoyage.laisses_ignores",
     "\n{n} élément(s) laissé(s) en place : trop récents, ou qui ne sont pas à vous.",
     "\n{n} item(s) left in place: too recent, or not yours."},
    {"nettoyage.termine_rappel",
#ifdef Q_OS_WIN
     "\n\nUn regret ? Ouvrez la Corbeille sur votre Bureau : vous pouvez restaurer n'importe quel élément d'un clic droit.",
     "\n\nChanged your mind? Open the Recycle Bin on your Desktop: you can restore any item with a right-click."},
#else
     "\n\nUn regret ? Ouvrez la Corbeille dans votre gestionnaire de fichiers : vous pouvez restaurer n'importe quel élément d'un clic droit.",
     "\n\nChanged your mind? Open the Trash in your file manager: you can restore any item with a right-click."},
#endif
    // The estimate in its two parts, a line each: what one click deletes, and
    // what the trash holds, emptied only once seen.
    {"nettoyage.auto_temporaires_seuls",
     "Fichiers temporaires : {taille} ({n} élément(s)) à libérer, sans toucher à vos documents ou photos.",
     "Temporary files: {taille} ({n} item(s)) to free, without touching your documents or photos."},
    {"nettoyage.auto_temporaires",
     "Fichiers temporaires : {taille} ({n} élément(s)) à libérer.",
     "Temporary files: {taille} ({n} item(s)) to free."},
    {"nettoyage.auto_temporaires_aucun",
     "Fichiers temporaires : rien à libérer.",
     "Temporary files: nothing to free."},
    {"nettoyage.auto_corbeille",
     "Corbeille : {taille} ({n} élément(s)), vidée seulement après vous avoir montré ce qu'elle contient.",
#ifdef Q_OS_WIN
     "Recycle Bin: {taille} ({n} item(s)), emptied only after showing you what it holds."},
#else
     "Trash: {taille} ({n} item(s)), emptied only after showing you what it holds."},
#endif
    {"nettoyage.auto_corbeille_vide",
     "Corbeille : vide.",
#ifdef Q_OS_WIN
     "Recycle Bin: empty."},
#else
     "Trash: empty."},
#endif
    // The confirmation before the trash is emptied, the one gesture of the
    // window that cannot be undone.
    {"nettoyage.vider_titre",
     "Vider la Corbeille ?",
#ifdef Q_OS_WIN
     "Empty the Recycle Bin?"},
#else
     "Empty the Trash?"},
#endif
    {"nettoyage.vider_question",
     "Supprimer définitivement {n} élément(s) de la Corbeille ?",
#ifdef Q_OS_WIN
     "Permanently delete {n} item(s) from the Recycle Bin?"},
#else
     "Permanently delete {n} item(s) from the Trash?"},
#endif
    {"nettoyage.vider_detail",
     "{taille} seront libérés. Voici tout ce que la Corbeille contient, du plus gros au plus petit, avec l'endroit d'où chaque élément venait :",
#ifdef Q_OS_WIN
     "{taille} will be freed. Here is everything the Recycle Bin holds, largest first:"},
#else
     "{taille} will be freed. Here is everything the Trash holds, largest first, with where each item came from:"},
#endif
    {"nettoyage.vider_sans_liste",
#ifdef Q_OS_WIN
     "{n} élément(s) dans la Corbeille, que Windows ne détaille pas ici : ouvrez-la depuis le Bureau pour les voir.",
     "{n} item(s) in the Recycle Bin, which Windows does not list here: open it from the Desktop to see them."},
#else
     "{n} élément(s) dans la Corbeille, qui n'ont pas pu être détaillés ici : ouvrez-la dans votre gestionnaire de fichiers pour les voir.",
     "{n} item(s) in the Trash, which could not be listed here: open it in your file manager to see them."},
#endif
    {"nettoyage.vider_temporaires",
     "Les fichiers temporaires ({taille}, {n} élément(s)) seront supprimés aussi.",
     "The temporary files ({taille}, {n} item(s)) will be deleted too."},
    {"nettoyage.vider_origine",
     "Venait de : {chemin}",
     "From: {chemin}"},
    {"nettoyage.vider_origine_inconnue",
     "Origine inconnue",
     "Origin unknown"},
    {"nettoyage.vider_sensibles",
     "⚠️  {n} élément(s) ci-dessus pourraient contenir des photos, vidéos ou documents personnels. Une fois la Corbeille vidée, ils ne pourront plus être récupérés.",
#ifdef Q_OS_WIN
     "⚠️  {n} item(s) above might contain personal photos, videos, or documents. Once the Recycle Bin is emptied, they cannot be recovered."},
#else
     "⚠️  {n} item(s) above might contain personal photos, videos, or documents. Once the Trash is emptied, they cannot be recovered."},
#endif
    {"nettoyage.vider_rappel",
     "Vider la Corbeille est définitif. Rien d'autre que cette liste n'est touché.",
#ifdef Q_OS_WIN
     "Emptying the Recycle Bin is final. Nothing but this list is touched."},
#else
     "Emptying the Trash is final. Nothing but this list is touched."},
#endif
    {"nettoyage.bouton_vider",
     "Vider la Corbeille",
#ifdef Q_OS_WIN
     "Empty Recycle Bin"},
#else
     "Empty Trash"},
#endif
    {"demarrage.titre_fenetre",
     "Programmes au démarrage",
     "Startup programs"},
    {"demarrage.titre",
     POUR_WINDOWS
         ? "Programmes qui démarrent avec Windows"
         : "Programmes qui démarrent à l'ouverture de session",
     POUR_WINDOWS
         ? "Programs that start with Windows"
         : "Programs that start when you log in"},
    {"demarrage.intro",
     POUR_WINDOWS
         ? "Moins il y en a, plus votre ordinateur démarre vite. Vous pouvez toujours les réactiver depuis les Paramètres Windows."
         : "Moins il y en a, plus votre ordinateur démarre vite. Décocher ne supprime rien : recochez une case pour réactiver ce que vous avez désactivé ici.",
     POUR_WINDOWS
         ? "The fewer there are, the faster your computer starts. You can always turn them back on from Windows Settings."
         : "The fewer there are, the faster your computer starts. Unticking deletes nothing: tick a box again to turn back on what you turned off here."},
    {"demarrage.reactivation_titre",
     "Information",
     "Information"},
    {"demarrage.reactivation_message",
     POUR_WINDOWS
         ? "La réactivation directe n'est pas encore disponible ici.\n\nOuvrez les Paramètres Windows (Applications → Démarrage) pour réactiver « {nom} »."
         : "La réactivation directe n'est pas encore disponible ici.\n\nOuvrez les réglages « Applications au démarrage » de votre bureau pour réactiver « {nom} ».",
     POUR_WINDOWS
         ? "Turning it back on directly isn't available here yet.\n\nOpen Windows Settings (Apps → Startup) to turn \"{nom}\" back on."
         : "Turning it back on directly isn't available here yet.\n\nOpen your desktop's Startup Applications settings to turn \"{nom}\" back on."},
    {"demarrage.chargement",
     "Recherche des programmes qui démarrent…",
     "Looking for the programs that start…"},
    {"demarrage.reactivation_echec",
     "« {nom} » n'a pas pu être réactivé.",
     "\"{nom}\" could not be turned back on."},
    {"demarrage.echec_titre",
     "Erreur",
     "Error"},
    {"demarrage.echec_message",
     "« {nom} » n'a pas pu être désactivé.",
     "\"{nom}\" could not be turned off."},
};

const std::unordered_map<std::string_view, const Texte*>& _index() {
  static const std::unordered_map<std::string_view, const Texte*> index = [] {
    std::unordered_map<std::string_view, const Texte*> i;
    for (const Texte& texte : TEXTES) i.emplace(texte.cle, &texte);
    return i;
  }();
  return index;
}

int _indice_langue(std::string_view code) {
  for (std::size_t i = 0; i < LANGUES_DISPONIBLES.size(); ++i)
    if (LANGUES_DISPONIBLES[i] == code) return static_cast<int>(i);
  return -1;
}

QString _depuis(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// One pass from left to right: a value that itself holds "{n}" (a file name, a
// program's name) is inserted as it is and never substituted again.
QString _remplacer(const QString& texte, std::initializer_list<ValeurTexte> valeurs) {
  QString resultat;
  resultat.reserve(texte.size());
  qsizetype i = 0;
  while (i < texte.size()) {
    const QChar c = texte.at(i);
    if (c == u'{') {
      const qsizetype fin = texte.indexOf(u'}', i + 1);
      if (fin > i) {
        const QByteArray nom = texte.mid(i + 1, fin - i - 1).toUtf8();
        const ValeurTexte* trouvee = nullptr;
        for (const ValeurTexte& v : valeurs)
          if (v.nom == std::string_view(nom.constData(), static_cast<std::size_t>(nom.size()))) {
            trouvee = &v;
            break;
          }
        if (trouvee) {
          resultat += trouvee->valeur;
          i = fin + 1;
          continue;
        }
      }
    }
    resultat += c;
    ++i;
  }
  return resultat;
}

}  // namespace

ValeurTexte::ValeurTexte(std::string_view n, double v) : nom(n) {
  if (!std::isfinite(v)) {
    valeur = QString::number(v);
    return;
  }
  // Shortest form that reads back the same, never with an exponent.
  char tampon[512];
  const auto [fin, erreur] = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::fixed);
  valeur = erreur == std::errc{} ? QString::fromLatin1(tampon, fin - tampon) : QString::number(v, 'f');
}

std::span<const Texte> textes_interface() { return TEXTES; }

QString t(std::string_view cle, std::initializer_list<ValeurTexte> valeurs) {
  const auto& index = _index();
  const auto trouve = index.find(cle);
  if (trouve == index.end()) return _depuis(cle);
  const Texte& texte = *trouve->second;
  std::string_view choisi = _langue_active.load() == 1 ? texte.en : texte.fr;
  if (choisi.empty()) choisi = texte.fr;
  if (choisi.empty()) choisi = cle;
  const QString brut = _depuis(choisi);
  if (valeurs.size() == 0) return brut;
  return _remplacer(brut, valeurs);
}

QString langue_courante() { return _depuis(LANGUES_DISPONIBLES[static_cast<std::size_t>(_langue_active.load())]); }

QString libelle_gravite(int gravite) {
  switch (gravite) {
    case 3: return t("etat.reparer");
    case 2: return t("etat.surveiller");
    case 1: return t("etat.savoir");
    default: return {};
  }
}

QString chemin_fichier_langue() {
  // The background watcher reads this file too, by the same rule.
  const std::string home = QDir::homePath().toStdString();
  const std::string xdg = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
  QDir().mkpath(QString::fromStdString(dossier_preferences(xdg, home)));
  return QString::fromStdString(chemin_langue(xdg, home));
}

bool traduire_qt() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return false;
  // One translator, parented to the application: switching replaces it, and it
  // goes with the application that owns the dialogs it speaks for.
  static QPointer<QTranslator> installe;
  if (installe) {
    QCoreApplication::removeTranslator(installe);
    delete installe;
  }
  // The chooser's dates and its file kinds (read from the system's type
  // descriptions) follow the locale, not the translator.
  QLocale::setDefault(langue_courante() == u"en" ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                  : QLocale(QLocale::French, QLocale::France));
  auto* traducteur = new QTranslator(application);
  installe = traducteur;
  const QString nom = QStringLiteral("qtbase_") + langue_courante();
#ifdef Q_OS_WIN
  // The program carries its own Qt, and Qt's translations beside it: the
  // folder Qt was built for means nothing on the user's computer.
  if (traducteur->load(nom, QCoreApplication::applicationDirPath() + QStringLiteral("/translations")))
    return QCoreApplication::installTranslator(traducteur);
#endif
  if (!traducteur->load(nom, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  return QCoreApplication::installTranslator(traducteur);
}

void definir_langue(const QString& langue) {
  const QByteArray code = langue.toUtf8();
  const int indice = _indice_langue(std::string_view(code.constData(), static_cast<std::size_t>(code.size())));
  if (indice < 0) return;
  _langue_active.store(indice);
  traduire_qt();
  // The exact bytes the file has always had: {"langue": "en"}, no final line break.
  ecrire_fichier(chemin_fichier_langue(), QByteArrayLiteral("{\"langue\": \"") + code + QByteArrayLiteral("\"}"));
}

QString charger_langue() {
  // The parser rejects text that is not valid UTF-8 as well as malformed JSON;
  // a fifo or a device in the file's place is set aside, never waited on.
  const auto donnees = relire_json(chemin_fichier_langue(), TAILLE_MAX_FICHIER_REGLAGES, Liens::suivis);
  if (!donnees || !donnees->is_object()) return langue_courante();
  const auto valeur = donnees->find("langue");
  std::string code = std::string(LANGUE_PAR_DEFAUT);
  if (valeur != donnees->end()) {
    if (!valeur->is_string()) return langue_courante();
    code = valeur->get<std::string>();
  }
  const int indice = _indice_langue(code);
  if (indice >= 0) _langue_active.store(indice);
  return langue_courante();
}

}  // namespace sorvane
