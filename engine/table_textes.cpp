// Every text of the engine, French then English.
#include "textes.h"

namespace sorvane::moteur {

namespace {

TableTextes construire_table() {
  TableTextes table;
  ajouter_texte(table, "progres.identification",
                "Identification de la machine",
                "Identifying the machine");
  ajouter_texte(table, "progres.programmes",
                "Programmes actifs",
                "Active programs");
  ajouter_texte(table, "progres.memoire",
                "Memoire vive",
                "Working memory (RAM)");
  ajouter_texte(table, "progres.navigateur",
                "Navigateur Internet",
                "Web browser");
  ajouter_texte(table, "progres.redemarrage",
                "Redemarrage necessaire",
                "Restart required");
  ajouter_texte(table, "progres.bridage",
                "Bridage thermique",
                "Thermal throttling");
  ajouter_texte(table, "progres.arrets",
                "Arrets anormaux",
                "Abnormal shutdowns");
  ajouter_texte(table, "progres.disque",
                "Espace disque",
                "Disk space");
  ajouter_texte(table, "progres.batterie",
                "Batterie",
                "Battery");
  ajouter_texte(table, "progres.autodemarrage",
                "Programmes au demarrage",
                "Startup programs");
  ajouter_texte(table, "progres.refroidissement",
                "Refroidissement",
                "Cooling");
  ajouter_texte(table, "progres.paquets",
                "Integrite des paquets",
                "Package integrity");
  ajouter_texte(table, "progres.bilan",
                "Assemblage du bilan",
                "Assembling the report");
  ajouter_texte(table, "attente.programmes",
                "mesure de l'activite pendant {0} secondes",
                "measuring activity for {0} seconds");
  ajouter_texte(table, "attente.paquets",
                "verification des fichiers installes par les paquets",
                "checking the files the packages installed");
  ajouter_texte(table, "R1.bloque.titre",
                "Un composant du systeme tourne en boucle",
                "A system component is stuck in a loop");
  ajouter_texte(table, "R1.bloque.explication",
                "Le composant « {0} » occupe {1}% d'un coeur du processeur alors qu'il ne devrait rien faire. C'est lui qui fait chauffer votre ordinateur.",
                "The « {0} » component is using {1}% of a processor core when it should be doing nothing. It is what makes your computer heat up.");
  ajouter_texte(table, "R1.bloque.action",
                "Ce composant peut etre ferme sans risque : il redemarrera tout seul si votre systeme en a besoin.",
                "This component can be closed safely: it will restart on its own if your system needs it.");
  ajouter_texte(table, "R1.bloque.action_session",
                "Ce composant fait tenir votre session : le fermer fermerait aussi tous vos programmes ouverts, sans rien enregistrer. Enregistrez votre travail, puis redemarrez l'ordinateur.",
                "This component holds your session together: closing it would also close all your open programs without saving anything. Save your work, then restart the computer.");
  ajouter_texte(table, "R1.inconnu.titre",
                "Un programme consomme beaucoup de processeur",
                "A program is using a lot of processor time");
  ajouter_texte(table, "R1.inconnu.explication",
                "Le programme « {0} » occupe {1}% d'un coeur du processeur. Si vous vous en servez activement (jeu, montage, calcul), c'est normal. Sinon, il vaut la peine de le fermer.",
                "The « {0} » program is using {1}% of a processor core. If you are actively using it (game, editing, computation), this is normal. Otherwise it is worth closing.");
  ajouter_texte(table, "R1.inconnu.action",
                "Si vous ne reconnaissez pas ce nom ou ne vous en servez plus, fermez-le depuis le moniteur systeme.",
                "If you do not recognise this name or are done with it, close it from the system monitor.");
  ajouter_texte(table, "R1.autre_compte.titre",
                "Le programme d'un autre compte occupe le processeur",
                "Another account's program is keeping the processor busy");
  ajouter_texte(table, "R1.autre_compte.explication",
                "Le programme « {0} » du compte « {1} » occupe {2}% d'un coeur du processeur. Il appartient a une autre personne de cet ordinateur, pas a votre session : il ralentit tout le monde, mais ce n'est pas a vous de le fermer.",
                "The « {0} » program of the « {1} » account is using {2}% of a processor core. It belongs to another person on this computer, not to your session: it slows everyone down, but it is not yours to close.");
  ajouter_texte(table, "R1.autre_compte.action",
                "Demandez a la personne qui utilise le compte « {0} » de fermer ce programme, ou sa session ; un administrateur peut aussi le faire.",
                "Ask the person who uses the « {0} » account to close this program, or their session; an administrator can do it too.");
  ajouter_texte(table, "R1.normale.titre",
                "Votre ordinateur travaille, c'est normal",
                "Your computer is busy, and that is normal");
  ajouter_texte(table, "R1.normale.explication",
                "Une {0} est en cours. C'est ce qui occupe votre processeur en ce moment. Ce n'est pas une panne.",
                "A {0} is running. That is what is using your processor right now. Nothing is broken.");
  ajouter_texte(table, "R1.normale.action",
                "Laissez l'ordinateur allume et patientez : cela se termine generalement de soi-meme.",
                "Leave the computer on and wait: this usually finishes on its own.");
  ajouter_texte(table, "R2.saturee.titre",
                "La memoire vive (RAM) de votre ordinateur est saturee",
                "Your computer has run out of working memory (RAM)");
  ajouter_texte(table, "R2.saturee.explication",
                "Il ne reste que {0} Go de memoire reellement disponible sur {1} Go. Quand elle est pleine, le systeme se rabat sur le disque (swap), bien plus lent.",
                "Only {0} GB of memory are actually available out of {1} GB. When it fills up, the system falls back on the disk (swap), which is far slower.");
  ajouter_texte(table, "R2.saturee.action",
                "Fermez les programmes et les onglets de navigateur dont vous ne vous servez pas. Si le probleme revient sans arret, ajouter de la memoire reglerait la situation durablement.",
                "Close the programs and browser tabs you are not using. If the problem keeps coming back, adding memory would fix it for good.");
  ajouter_texte(table, "R2.swap.titre",
                "Votre ordinateur compense sur le disque, faute de memoire vive",
                "Your computer is falling back on the disk, low on RAM");
  ajouter_texte(table, "R2.swap.explication",
                "Les programmes ouverts reclament {0} Go alors que l'ordinateur n'a que {1} Go de memoire vive. Le systeme deplace le surplus sur le disque, ce qui ralentit tout.",
                "Open programs are asking for {0} GB while the computer only has {1} GB of working memory. The system moves the overflow onto the disk, which slows everything down.");
  ajouter_texte(table, "R2.swap.action",
                "Fermez quelques programmes, ou redemarrez la session pour repartir sur des bases saines.",
                "Close a few programs, or restart the session for a clean start.");
  ajouter_texte(table, "R2.zram.titre",
                "Le systeme compresse la memoire vive en permanence",
                "The system is compressing your working memory non-stop");
  ajouter_texte(table, "R2.zram.explication",
                "La mémoire compressée (zram/zswap) est utilisée à {0}%. Faute de RAM libre, le systeme passe son temps a compresser et decompresser des donnees.",
                "Compressed memory (zram/zswap) is {0}% full. With no free RAM left, the system spends its time compressing and decompressing data.");
  ajouter_texte(table, "R2.zram.action",
                "Meme remede : fermer des programmes, ou redemarrer la session.",
                "Same remedy: close some programs, or restart the session.");
  ajouter_texte(table, "R10.proportion.moitie_plus",
                "plus de la moitie",
                "more than half");
  ajouter_texte(table, "R10.proportion.moitie",
                "la moitie",
                "half");
  ajouter_texte(table, "R10.proportion.tiers",
                "un tiers",
                "a third");
  ajouter_texte(table, "R10.proportion.quart",
                "un quart",
                "a quarter");
  ajouter_texte(table, "R10.proportion.pourcentage",
                "{0}%",
                "{0}%");
  ajouter_texte(table, "R10.titre",
                "Votre navigateur Internet occupe {0} de la memoire vive",
                "Your web browser is using {0} of your working memory (RAM)");
  ajouter_texte(table, "R10.explication",
                "{0} utilise a lui seul {1} Go, soit {2} de la memoire vive de votre ordinateur.{3} C'est une cause frequente d'un ordinateur qui devient lent au fil de la journee.",
                "{0} alone is using {1} GB, or {2} of your computer's working memory.{3} This is a common reason a computer becomes slow over the course of the day.");
  ajouter_texte(table, "R10.detail_pages",
                " Il a {0} pages actuellement chargees en memoire.",
                " It currently has {0} pages loaded in memory.");
  ajouter_texte(table, "R10.conseil.actif",
                "L'economie de memoire est deja activee dans {0}, et cela ne suffit pas : la seule chose qui rende la memoire tout de suite, c'est de fermer les onglets dont vous ne vous servez plus.",
                "Memory saving is already turned on in {0}, and that is not enough on its own: the only thing that frees up memory right away is closing the tabs you are not using.");
  ajouter_texte(table, "R10.conseil.inactif",
                "Fermez d'abord les onglets dont vous ne vous servez plus : la memoire est rendue immediatement. Ensuite, ouvrez les reglages de {0} ({1}) et activez l'economie de memoire.",
                "First close the tabs you are not using: the memory is freed up immediately. Then open {0}'s settings ({1}) and turn memory saving on.");
  ajouter_texte(table, "R10.conseil.defaut",
                "Fermez les onglets dont vous ne vous servez plus : la memoire est rendue immediatement. Vous pouvez aussi verifier l'economie de memoire dans les reglages de {0} ({1}).",
                "Close the tabs you are not using: the memory is freed up immediately. You can also check memory saving in {0}'s settings ({1}).");
  ajouter_texte(table, "R10.detail_processus",
                " Il fait tourner {0} processus en ce moment.",
                " It is running {0} processes right now.");
  ajouter_texte(table, "R3.reboot_requis.titre",
                "Une mise a jour attend un redemarrage pour s'appliquer",
                "An update is waiting for a restart to take effect");
  ajouter_texte(table, "R3.reboot_requis.explication",
                "Le systeme a installe une mise a jour (souvent le noyau ou une bibliotheque systeme) qui ne sera pleinement active qu'apres un redemarrage. Tant que ce n'est pas fait, une partie de la machine tourne encore avec l'ancienne version.",
                "The system has installed an update (often the kernel or a system library) that will only take full effect after a restart. Until then, part of the machine is still running the old version.");
  ajouter_texte(table, "R3.reboot_requis.action",
                "Enregistrez votre travail, puis redemarrez l'ordinateur.",
                "Save your work, then restart the computer.");
  ajouter_texte(table, "R3.uptime.titre",
                "Votre ordinateur n'a pas ete redemarre depuis {0} jours",
                "Your computer has not been restarted in {0} days");
  ajouter_texte(table, "R3.uptime.explication",
                "Un redemarrage regulier libere la memoire et debloque les programmes ou services coinces.",
                "Restarting regularly frees up memory and unblocks stuck programs or services.");
  ajouter_texte(table, "R3.uptime.action",
                "Redemarrez l'ordinateur quand cela vous arrange.",
                "Restart the computer whenever it suits you.");
  ajouter_texte(table, "R4.bridage.titre",
                "Votre ordinateur se ralentit tout seul pour ne pas surchauffer",
                "Your computer is slowing itself down to avoid overheating");
  ajouter_texte(table, "R4.bridage.explication",
                "Le journal systeme a enregistre {0} evenement(s) de protection thermique sur les 14 derniers jours. C'est un mecanisme de protection : quand la machine chauffe trop, elle se bride.",
                "The system journal recorded {0} thermal-protection event(s) over the last 14 days. This is a protection mechanism: when the machine gets too hot, it throttles itself.");
  ajouter_texte(table, "R4.bridage.action",
                "Verifiez que les grilles d'aeration ne sont pas bouchees. Un depoussierage des ventilateurs est souvent la vraie solution sur une machine de plus de trois ans.",
                "Check that the vents are not blocked. Dusting out the fans is often the real fix on a machine over three years old.");
  ajouter_texte(table, "R4.frequence.titre",
                "Le processeur tourne au ralenti",
                "The processor is running at reduced speed");
  ajouter_texte(table, "R4.frequence.explication",
                "Le processeur fonctionne a {0}% de sa vitesse maximale. Cela arrive quand la machine se protege de la chaleur, ou quand le mode d'alimentation est trop econome.",
                "The processor is running at {0}% of its maximum speed. This happens when the machine is protecting itself from heat, or when the power mode is too conservative.");
  ajouter_texte(table, "R4.frequence.action",
                "Verifiez le mode d'alimentation (gestionnaire d'energie de votre environnement de bureau, ou `powerprofilesctl set performance`), et l'aeration de l'appareil.",
                "Check the power mode (your desktop's power manager, or `powerprofilesctl set performance`), and the device's ventilation.");
  ajouter_texte(table, "R5.grave.titre",
                "Votre ordinateur s'est eteint ou a redemarre brutalement plusieurs fois",
                "Your computer has shut down or restarted abruptly several times");
  ajouter_texte(table, "R5.grave.explication",
                "{0} arret(s) anormaux ont ete detectes au cours du dernier mois (sessions sans trace d'extinction propre dans le journal systeme). Cela arrive souvent a cause d'une surchauffe ou d'un probleme d'alimentation.",
                "{0} abnormal shutdown(s) were detected over the past month (sessions with no clean shutdown trace in the system journal). This often happens due to overheating or a power issue.");
  ajouter_texte(table, "R5.grave.action",
                "Si cela se reproduit, faites verifier le refroidissement et l'alimentation de la machine.",
                "If this happens again, have the machine's cooling and power supply checked.");
  ajouter_texte(table, "R5.leger.titre",
                "Un arret anormal a ete detecte",
                "An abnormal shutdown was detected");
  ajouter_texte(table, "R5.leger.explication",
                "{0} arret(s) inattendu(s) au cours du dernier mois.",
                "{0} unexpected shutdown(s) over the past month.");
  ajouter_texte(table, "R5.leger.action",
                "A surveiller. Si cela se repete, faites verifier le refroidissement.",
                "Worth watching. If it happens again, have the cooling checked.");
  // Without the journal: the processor's own counters and the login records.
  ajouter_texte(table, "R4.bridage.explication_compteurs",
                "Le processeur a compté {0} épisode(s) de protection thermique depuis le dernier démarrage, il y a {1} jours. C'est un mécanisme de protection : quand la machine chauffe trop, elle se bride.",
                "The processor counted {0} thermal-protection event(s) since the last start, {1} days ago. This is a protection mechanism: when the machine gets too hot, it throttles itself.");
  ajouter_texte(table, "R5.grave.explication_registre",
                "{0} arrêt(s) anormal(aux) {1} (démarrages sans arrêt propre dans le registre des connexions). Cela arrive souvent à cause d'une surchauffe ou d'un problème d'alimentation.",
                "{0} abnormal shutdown(s) {1} (starts with no clean shutdown in the login records). This often happens due to overheating or a power issue.");
  ajouter_texte(table, "R5.leger.explication_registre",
                "{0} arrêt(s) inattendu(s) {1} (registre des connexions).",
                "{0} unexpected shutdown(s) {1} (login records).");
  ajouter_texte(table, "R5.periode.mois",
                "au cours du dernier mois",
                "over the past month");
  ajouter_texte(table, "R5.periode.depuis",
                "depuis le {0}",
                "since {0}");
  ajouter_texte(table, "R6.plein.titre",
                "Votre disque est presque plein",
                "Your drive is almost full");
  ajouter_texte(table, "R6.plein.explication",
                "Il ne reste que {0} Go de libre ({1}%) sur la partition systeme. En dessous de 10%, le systeme n'a plus la place de travailler et tout ralentit.",
                "Only {0} GB are free ({1}%) on the system partition. Below 10%, the system no longer has room to work and everything slows down.");
  ajouter_texte(table, "R6.plein.action",
                "Videz la corbeille, supprimez les fichiers dont vous n'avez plus besoin, ou videz le cache des paquets ({0}).",
                "Empty the trash, delete files you no longer need, or clear the package cache ({0}).");
  ajouter_texte(table, "R6.limite.titre",
                "Votre disque commence a etre plein",
                "Your drive is starting to fill up");
  ajouter_texte(table, "R6.limite.explication",
                "Il reste {0} Go de libre ({1}%). Cela ne pose pas encore probleme, mais il vaut mieux faire de la place.",
                "There is {0} GB free ({1}%). This is not a problem yet, but it is worth freeing up space.");
  ajouter_texte(table, "R6.limite.action",
                "Videz la corbeille et supprimez ce qui ne sert plus.",
                "Empty the trash and delete what you no longer need.");
  ajouter_texte(table, "R6.sante.titre",
                "Le disque de votre ordinateur donne des signes de fatigue",
                "Your computer's drive is showing signs of wear");
  ajouter_texte(table, "R6.sante.explication",
                "L'auto-diagnostic du disque (SMART) signale un etat degrade ({0}).",
                "The drive's self-test (SMART) is reporting a degraded state ({0}).");
  ajouter_texte(table, "R6.sante.action",
                "Sauvegardez vos documents importants des maintenant, puis faites verifier le disque.",
                "Back up your important documents right now, then have the drive checked.");
  ajouter_texte(table, "R7.usee.titre",
                "La batterie est usee",
                "The battery is worn out");
  ajouter_texte(table, "R7.usee.explication",
                "Elle ne retient plus que {0}% de sa capacite d'origine.",
                "It now only holds {0}% of its original capacity.");
  ajouter_texte(table, "R7.usee.action",
                "Rien d'urgent. Si l'autonomie vous gene, une batterie neuve resoudrait le probleme.",
                "Nothing urgent. If the battery life bothers you, a new battery would fix it.");
  ajouter_texte(table, "R7.hs.titre",
                "La batterie ne tient plus bien la charge",
                "The battery no longer holds a charge well");
  ajouter_texte(table, "R7.hs.explication",
                "Le systeme signale un niveau de charge anormalement bas ({0}%) sans que le detail d'usure ait pu etre mesure -- signe frequent d'une batterie en fin de vie.",
                "The system is reporting an abnormally low charge level ({0}%) and the wear detail could not be measured -- a common sign of a battery nearing the end of its life.");
  ajouter_texte(table, "R7.hs.action",
                "Une batterie neuve resoudrait le probleme. En attendant, gardez le cable branche.",
                "A new battery would fix the problem. In the meantime, keep the cable plugged in.");
  ajouter_texte(table, "R8.charge.titre",
                "Beaucoup de programmes se lancent tout seuls a l'ouverture de session",
                "A lot of programs launch themselves when you log in");
  ajouter_texte(table, "R8.charge.explication",
                "{0} programme(s)/service(s) demarrent automatiquement avec votre session. Ils consomment de la memoire et ralentissent l'ouverture de session.",
                "{0} program(s)/service(s) start automatically with your session. They use up memory and slow down login.");
  ajouter_texte(table, "R8.charge.action",
                "La plupart peuvent etre desactives sans risque : ils resteront installes et fonctionneront quand vous les ouvrirez vous-meme.",
                "Most of them can be turned off with no risk: they will stay installed and will work fine whenever you open them yourself.");
  ajouter_texte(table, "R9.physique.titre",
                "Le probleme ne vient pas d'un logiciel, mais du refroidissement",
                "The problem is not software, it is the cooling");
  ajouter_texte(table, "R9.physique.explication",
                "Votre ordinateur montre des signes de surchauffe ({0}). Pourtant, aucun programme ne consomme anormalement en ce moment : la charge n'est que de {1}%. Quand une machine chauffe alors qu'elle ne fait presque rien, la cause est mecanique et non logicielle.",
                "Your computer is showing signs of overheating ({0}). Yet no program is using an unusual amount right now: the load is only {1}%. When a machine heats up while doing almost nothing, the cause is mechanical, not software.");
  ajouter_texte(table, "R9.physique.preuve",
                "{0} evenement(s) de protection thermique sur 14 jours",
                "{0} thermal-protection event(s) over 14 days");
  ajouter_texte(table, "R9.physique.preuve_demarrage",
                "{0} événement(s) de protection thermique depuis le dernier démarrage",
                "{0} thermal-protection event(s) since the last start");
  ajouter_texte(table, "R9.physique.action",
                "Depoussierez les grilles d'aeration avec une bombe a air sec, appareil eteint et debranche, en exterieur. Ne posez jamais un portable sur un lit ou un coussin. IMPORTANT : aucun logiciel ne peut corriger ce probleme.",
                "Dust out the air vents with a can of compressed air, with the device switched off, unplugged, and outdoors. Never rest a laptop on a bed or cushion. IMPORTANT: no software can fix this.");
  ajouter_texte(table, "R11.titre",
                "Des fichiers installes par des paquets systeme ont ete modifies ou abimes",
                "Files installed by system packages have been altered or damaged");
  ajouter_texte(table, "R11.explication",
                "La verification d'integrite des paquets ({0}) a trouve {1} fichier(s) different(s) de ce que le paquet d'origine avait installe. C'est une cause possible de bugs qui semblent sans logique.",
                "The package integrity check ({0}) found {1} file(s) different from what the original package installed. This is a possible cause of bugs that seem to make no sense.");
  ajouter_texte(table, "R11.action",
                "Reinstallez les paquets concernes pour restaurer les fichiers d'origine : {0}",
                "Reinstall the affected packages to restore the original files: {0}");
  ajouter_texte(table, "R12.memoire.titre",
                "Les programmes ont ete figes faute de memoire",
                "Programs were frozen for lack of memory");
  ajouter_texte(table, "R12.memoire.explication",
                "Pendant la mesure, tous vos programmes ont ete bloques {0} % du temps en attendant de la memoire : l'ordinateur manque de memoire vive.{1}",
                "During the measurement, all your programs were held up {0} % of the time waiting for memory: the computer is short of working memory (RAM).{1}");
  ajouter_texte(table, "R12.memoire.application",
                " C'est {0} qui en occupe le plus ({1} Go).",
                " {0} is the application using the most ({1} GB).");
  ajouter_texte(table, "R12.memoire.action",
                "Fermez les programmes et les onglets dont vous ne vous servez pas. Si cela arrive souvent, ajouter de la memoire vive a l'ordinateur est la vraie solution.",
                "Close the programs and tabs you are not using. If this happens often, adding working memory (RAM) to the computer is the real fix.");
  ajouter_texte(table, "R12.disque.titre",
                "Les programmes ont attendu le disque",
                "Programs were waiting for the disk");
  ajouter_texte(table, "R12.disque.explication",
                "Pendant la mesure, des programmes ont attendu le disque {0} % du temps.{1}{2}",
                "During the measurement, programs were waiting for the disk {0} % of the time.{1}{2}");
  ajouter_texte(table, "R12.disque.application",
                " C'est {0} qui l'a le plus lu et ecrit ({1} Mo).",
                " {0} is the application that read and wrote it most ({1} MB).");
  ajouter_texte(table, "R12.disque.rotatif",
                " Ce disque est un disque dur a plateaux, lent par nature.",
                " This drive is a spinning hard disk, slow by nature.");
  ajouter_texte(table, "R12.disque.action",
                "Si une mise a jour, une sauvegarde ou l'indexation de vos fichiers est en cours, laissez-la se terminer : l'ordinateur redeviendra rapide ensuite. Sinon, le moniteur systeme montre quel programme occupe le disque.",
                "If an update, a backup or the indexing of your files is running, let it finish: the computer will be fast again afterwards. Otherwise, the system monitor shows which program is keeping the disk busy.");
  ajouter_texte(table, "R12.disque.action_rotatif",
                "Si une mise a jour, une sauvegarde ou l'indexation de vos fichiers est en cours, laissez-la se terminer. Remplacer ce disque dur par un SSD rendrait l'ordinateur nettement plus rapide.",
                "If an update, a backup or the indexing of your files is running, let it finish. Replacing this hard disk with an SSD would make the computer much faster.");
  ajouter_texte(table, "R12.processeur.titre",
                "Trop de programmes se partagent le processeur",
                "Too many programs are sharing the processor");
  ajouter_texte(table, "R12.processeur.explication",
                "Pendant la mesure, des programmes ont attendu leur tour pour le processeur {0} % du temps, sans qu'un seul en soit responsable.{1}",
                "During the measurement, programs were waiting for their turn on the processor {0} % of the time, with no single one to blame.{1}");
  ajouter_texte(table, "R12.processeur.application",
                " C'est {0} qui l'a le plus occupe ({1} s de calcul, tous ses processus reunis).",
                " {0} is the application that kept it busiest ({1} s of computing, all its processes together).");
  ajouter_texte(table, "R12.processeur.action",
                "Fermez les programmes et les onglets dont vous ne vous servez pas ; le moniteur systeme montre ce qui consomme.",
                "Close the programs and tabs you are not using; the system monitor shows what is using resources.");
  ajouter_texte(table, "bilan.programmes.point",
                "Programmes qui s'emballent",
                "Runaway programs");
  ajouter_texte(table, "bilan.programmes.top",
                "le plus actif : {0} a {1}% d'un coeur",
                "most active: {0} at {1}% of one core");
  ajouter_texte(table, "bilan.programmes.vide",
                "aucun programme notable pendant la mesure",
                "no notable program during the measurement");
  ajouter_texte(table, "bilan.memoire.point",
                "Memoire vive",
                "Working memory (RAM)");
  ajouter_texte(table, "bilan.memoire.mesure",
                "{0} Go libres sur {1} Go ({2}%)",
                "{0} GB free out of {1} GB ({2}%)");
  ajouter_texte(table, "bilan.navigateur.point",
                "Navigateur Internet",
                "Web browser");
  ajouter_texte(table, "bilan.navigateur.mesure",
                "{0} : {1} Go ({2}% de la memoire), {3} pages chargees",
                "{0}: {1} GB ({2}% of memory), {3} pages loaded");
  ajouter_texte(table, "bilan.navigateur.aucun",
                "aucun navigateur ouvert pendant l'analyse",
                "no browser open during the scan");
  ajouter_texte(table, "R10.economie.titre",
                "Bon a savoir : l'economie de memoire de {0} est desactivee",
                "Good to know: memory saving is off in {0}");
  ajouter_texte(table, "R10.economie.explication_defaut",
                "C'est le reglage d'origine de {0} {1}, jamais modifie : {0} garde en memoire les onglets dont vous ne vous servez plus, meme quand la memoire vient a manquer. Ce n'est pas une panne, et {0} occupe peu de memoire en ce moment.",
                "This is the default of {0} {1}, never changed: {0} keeps the tabs you are not using in memory, even when memory runs short. Nothing is broken, and {0} is using little memory right now.");
  ajouter_texte(table, "R10.economie.explication",
                "Elle a ete desactivee dans les reglages de {0} : il garde en memoire les onglets dont vous ne vous servez plus, meme quand la memoire vient a manquer. Ce n'est pas une panne, et {0} occupe peu de memoire en ce moment.",
                "It was turned off in {0}'s settings: it keeps the tabs you are not using in memory, even when memory runs short. Nothing is broken, and {0} is using little memory right now.");
  ajouter_texte(table, "R10.economie.action",
                "Si l'ordinateur ralentit quand beaucoup d'onglets sont ouverts, activez-la : {0}.",
                "If the computer slows down when many tabs are open, turn it on: {0}.");
  ajouter_texte(table, "R10.economie.ou_firefox",
                "tapez about:config dans la barre d'adresse, puis mettez browser.tabs.unloadOnLowMemory a true",
                "type about:config in the address bar, then set browser.tabs.unloadOnLowMemory to true");
  ajouter_texte(table, "R10.economie.ou_chromium",
                "{0}, Economiseur de memoire",
                "{0}, Memory Saver");
  ajouter_texte(table, "bilan.eco_navigateur.point",
                "Economie de memoire du navigateur",
                "Browser memory saving");
  ajouter_texte(table, "bilan.eco_navigateur.actif",
                "activee",
                "on");
  ajouter_texte(table, "bilan.eco_navigateur.inactif",
                "desactivee",
                "off");
  ajouter_texte(table, "bilan.eco_navigateur.inconnu",
                "reglage non lisible (jamais modifie, ou navigateur ferme)",
                "setting unreadable (never changed, or browser closed)");
  ajouter_texte(table, "bilan.eco_navigateur.trop_gros",
                "fichier de reglages trop volumineux pour etre lu",
                "settings file too large to be read");
  ajouter_texte(table, "bilan.navigateur.mesure_processus",
                "{0} : {1} Go ({2}% de la memoire), {3} processus",
                "{0}: {1} GB ({2}% of memory), {3} processes");
  ajouter_texte(table, "bilan.eco_navigateur.actif_defaut",
                "activee (reglage d'origine de {0} {1})",
                "on ({0} {1}'s default)");
  ajouter_texte(table, "bilan.eco_navigateur.inactif_defaut",
                "desactivee : reglage d'origine de {0} {1}, jamais modifie",
                "off: the default of {0} {1}, never changed");
  ajouter_texte(table, "bilan.eco_navigateur.defaut_inconnu",
                "jamais modifie, et le reglage d'origine de cette version de {0} n'est pas connu : verifiez-le dans {1}",
                "never changed, and this version of {0} does not say what it defaults to: check it in {1}");
  ajouter_texte(table, "bilan.eco_navigateur.sans_profil",
                "aucun profil de {0} trouve dans votre dossier personnel : reglage non lu",
                "no {0} profile found in your home folder: setting not read");
  ajouter_texte(table, "bilan.eco_navigateur.illisible",
                "votre compte ne peut pas lire le fichier de reglages de {0}",
                "your account cannot read {0}'s settings file");
  ajouter_texte(table, "bilan.redemarrage.point",
                "Redemarrage",
                "Restart");
  ajouter_texte(table, "bilan.redemarrage.mesure",
                "allume depuis {0} jours",
                "on for {0} days");
  ajouter_texte(table, "bilan.chaleur.point",
                "Surchauffe et ralentissements",
                "Overheating and slowdowns");
  ajouter_texte(table, "bilan.chaleur.mesure",
                "{0} evenement(s) de protection thermique en 14 jours",
                "{0} thermal-protection event(s) in 14 days");
  ajouter_texte(table, "bilan.chaleur.indetermine",
                "journal systeme illisible ou incomplet, evenements thermiques non comptes",
                "system journal unreadable or incomplete, thermal events not counted");
  ajouter_texte(table, "bilan.arrets.point",
                "Arrets anormaux",
                "Abnormal shutdowns");
  ajouter_texte(table, "bilan.arrets.mesure",
                "{0} arret(s) anormal(aux) en 30 jours",
                "{0} abnormal shutdown(s) in 30 days");
  ajouter_texte(table, "bilan.arrets.indetermine",
                "journal systeme illisible, resultat non fiable",
                "system journal unreadable, result unreliable");
  // What the journal lacked, and what would let the lines be measured.
  ajouter_texte(table, "bilan.chaleur.depuis_demarrage",
                "{0} événement(s) de protection thermique depuis le dernier démarrage, il y a {1} jours (compteurs du processeur)",
                "{0} thermal-protection event(s) since the last start, {1} days ago (processor counters)");
  ajouter_texte(table, "bilan.chaleur.non_compte",
                "événements thermiques non comptés : {0}",
                "thermal events not counted: {0}");
  ajouter_texte(table, "bilan.arrets.registre",
                "{0} arrêt(s) anormal(aux) en 30 jours (registre des connexions)",
                "{0} abnormal shutdown(s) in 30 days (login records)");
  ajouter_texte(table, "bilan.arrets.registre_depuis",
                "{0} arrêt(s) anormal(aux) depuis le {1} (registre des connexions)",
                "{0} abnormal shutdown(s) since {1} (login records)");
  ajouter_texte(table, "bilan.arrets.non_compte",
                "arrêts non comptés : {0}",
                "shutdowns not counted: {0}");
  ajouter_texte(table, "raison_journal.absent",
                "ce système n'a pas de journal systemd (journalctl absent)",
                "this system has no systemd journal (journalctl missing)");
  ajouter_texte(table, "raison_journal.droits",
                "votre compte ne peut pas lire le journal du système (groupe adm) ; ajoutez-le au groupe adm, ou lancez l'analyse en administrateur",
                "your account cannot read the system journal (adm group); add it to the adm group, or run the analysis as administrator");
  ajouter_texte(table, "raison_journal.echec",
                "le journal du système n'a pas pu être lu (erreur ou délai dépassé)",
                "the system journal could not be read (error or time-out)");
  ajouter_texte(table, "raison_journal.incomplet",
                "le journal du système n'est gardé que depuis le dernier démarrage ; créez le dossier /var/log/journal pour le conserver",
                "the system journal is only kept since the last start; create the folder /var/log/journal to keep it");
  ajouter_texte(table, "bilan.disque_espace.point",
                "Espace libre sur le disque",
                "Free disk space");
  ajouter_texte(table, "bilan.disque_espace.mesure",
                "{0} Go libres ({1}%)",
                "{0} GB free ({1}%)");
  ajouter_texte(table, "bilan.disque_sante.point",
                "Sante du disque",
                "Drive health");
  ajouter_texte(table, "bilan.disque_sante.ok",
                "aucun defaut signale par SMART",
                "no fault reported by SMART");
  ajouter_texte(table, "bilan.disque_sante.impossible",
                "verification SMART impossible sur cette machine",
                "SMART check not possible on this machine");
  ajouter_texte(table, "bilan.batterie.point",
                "Batterie",
                "Battery");
  ajouter_texte(table, "bilan.batterie.fixe",
                "ordinateur fixe (pas de batterie detectee)",
                "desktop computer (no battery detected)");
  ajouter_texte(table, "bilan.batterie.mesure",
                "usure {0}% (il reste {1}% de la capacite d'origine)",
                "wear {0}% ({1}% of original capacity remaining)");
  ajouter_texte(table, "bilan.batterie.non_mesurable",
                "detail d'usure indisponible (charge actuelle : {0}%)",
                "wear detail unavailable (current charge: {0}%)");
  ajouter_texte(table, "bilan.demarrage.point",
                "Programmes lances a l'ouverture de session",
                "Programs launched at login");
  ajouter_texte(table, "bilan.demarrage.mesure",
                "{0} entree(s) active(s)",
                "{0} active entry/entries");
  ajouter_texte(table, "bilan.paquets.point",
                "Integrite des paquets systeme",
                "System package integrity");
  ajouter_texte(table, "bilan.paquets.ok",
                "aucun fichier altere detecte",
                "no altered file detected");
  ajouter_texte(table, "bilan.paquets.altere",
                "{0} fichier(s) altere(s)",
                "{0} altered file(s)");
  ajouter_texte(table, "bilan.paquets.impossible",
                "outil de verification absent ou verification trop longue",
                "verification tool missing or check took too long");
  // Why drive health, battery wear or package integrity went unchecked, and what
  // the user can do about it; files an ordinary account could not read.
  ajouter_texte(table, "bilan.disque_sante.sans_disque",
                "le système n'est pas sur un disque physique que l'on puisse interroger (disque virtuel ou réseau)",
                "the system is not on a physical drive that can be asked (virtual or network storage)");
  ajouter_texte(table, "bilan.disque_sante.carte_memoire",
                "une carte mémoire ou une mémoire eMMC n'a pas d'auto-diagnostic SMART",
                "a memory card or eMMC storage has no SMART self-test");
  ajouter_texte(table, "bilan.disque_sante.sans_smart",
                "le disque ne fournit pas d'auto-diagnostic SMART",
                "the drive provides no SMART self-assessment");
  ajouter_texte(table, "bilan.disque_sante.desactive",
                "l'auto-diagnostic SMART est désactivé sur ce disque : activez-le dans l'utilitaire Disques",
                "SMART self-monitoring is turned off on this drive: turn it on in the Disks utility");
  ajouter_texte(table, "bilan.disque_sante.sans_smartctl",
                "Installez le paquet smartmontools pour contrôler le disque",
                "Install the smartmontools package to check the drive");
  ajouter_texte(table, "bilan.disque_sante.droits",
                "l'état SMART de ce disque n'est lisible qu'avec les droits administrateur (sudo)",
                "this drive's SMART status can only be read with administrator rights (sudo)");
  ajouter_texte(table, "bilan.batterie.sans_capacite",
                "usure non mesurable : la batterie n'indique pas sa capacité d'origine (charge actuelle : {0}%)",
                "wear not measurable: the battery does not report its original capacity (current charge: {0}%)");
  ajouter_texte(table, "bilan.paquets.sans_gestionnaire",
                "aucun gestionnaire de paquets pris en charge (apt, dnf ou pacman) sur ce système",
                "no supported package manager (apt, dnf or pacman) on this system");
  ajouter_texte(table, "bilan.paquets.sans_outil",
                "Installez le paquet {0} pour vérifier les fichiers des paquets",
                "Install the {0} package to check the packages' files");
  ajouter_texte(table, "bilan.paquets.trop_long",
                "Vérification trop longue, interrompue après {0} s",
                "Check took too long, stopped after {0} s");
  ajouter_texte(table, "bilan.paquets.budget",
                "vérification non lancée : le temps accordé aux commandes de l'analyse était écoulé",
                "check not started: the time allowed for the scan's commands had run out");
  ajouter_texte(table, "bilan.paquets.echec",
                "l'outil de vérification {0} n'a pas pu être lancé",
                "the checking tool {0} could not be started");
  ajouter_texte(table, "bilan.paquets.ok_illisibles",
                "aucun fichier altéré détecté ; {0}",
                "no altered file detected; {0}");
  ajouter_texte(table, "bilan.paquets.altere_illisibles",
                "{0} fichier(s) altéré(s) ; {1}",
                "{0} altered file(s); {1}");
  ajouter_texte(table, "bilan.paquets.partiel",
                "{0} paquets sur {1} vérifiés, aucun fichier altéré",
                "{0} of {1} packages checked, no altered file");
  ajouter_texte(table, "bilan.paquets.partiel_alteres",
                "{0} paquets sur {1} vérifiés, {2} fichier(s) altéré(s)",
                "{0} of {1} packages checked, {2} altered file(s)");
  ajouter_texte(table, "bilan.paquets.partiel_illisibles",
                "{0} ; {1}",
                "{0}; {1}");
  ajouter_texte(table, "bilan.paquets.illisible",
                "1 fichier illisible sans droits administrateur non contrôlé",
                "1 file unreadable without administrator rights, not checked");
  ajouter_texte(table, "bilan.paquets.illisibles",
                "{0} fichiers illisibles sans droits administrateur non contrôlés",
                "{0} files unreadable without administrator rights, not checked");
  ajouter_texte(table, "bilan.charge_globale.point",
                "Charge globale de la machine",
                "Overall machine load");
  ajouter_texte(table, "bilan.charge_globale.termines",
                "{0}% pendant les {1} secondes de mesure, dont {2}% par des programmes deja termines a la fin de la mesure",
                "{0}% over the {1} seconds of measurement, {2}% of it by programs that had already ended by its close");
  ajouter_texte(table, "bilan.charge_globale.termines_parent",
                "{0}% pendant les {1} secondes de mesure, dont {2}% par des programmes deja termines a la fin de la mesure, lances par « {3} »",
                "{0}% over the {1} seconds of measurement, {2}% of it by programs that had already ended by its close, started by « {3} »");
  ajouter_texte(table, "bilan.charge_globale.noyau",
                " ; le systeme lui-meme : {0} ({1}, {2}% d'un coeur)",
                "; the system itself: {0} ({1}, {2}% of one core)");
  ajouter_texte(table, "noyau.memoire",
                "il libere de la memoire vive qui manque",
                "freeing working memory that is running short");
  ajouter_texte(table, "noyau.disque",
                "il ecrit sur le disque",
                "writing to the disk");
  ajouter_texte(table, "noyau.peripherique",
                "il repond a un peripherique ou au reseau",
                "answering a device or the network");
  ajouter_texte(table, "noyau.autre",
                "ses taches de fond",
                "its background tasks");
  ajouter_texte(table, "R2.recuperee.titre",
                "Le systeme manque de memoire vive",
                "The system is short of working memory");
  ajouter_texte(table, "R2.recuperee.explication",
                "Le systeme passe {0}% d'un coeur du processeur a liberer de la memoire vive ({1}) : les programmes ouverts en demandent plus qu'il n'en reste, et tout ralentit pendant qu'il en cherche.",
                "The system is spending {0}% of a processor core freeing working memory ({1}): open programs ask for more than is left, and everything slows down while it looks for some.");
  ajouter_texte(table, "bilan.charge_globale.mesure",
                "{0}% pendant les {1} secondes de mesure",
                "{0}% over the {1} seconds of measurement");
  ajouter_texte(table, "bilan.attente.point",
                "Temps d'attente",
                "Waiting time");
  ajouter_texte(table, "bilan.attente.mesure",
                "processeur {0} %, mémoire {1} %, disque {2} %",
                "processor {0} %, memory {1} %, disk {2} %");
  ajouter_texte(table, "bilan.attente.absente",
                "le noyau de ce systeme ne fournit pas ces compteurs (/proc/pressure absent)",
                "this system's kernel does not provide these counters (no /proc/pressure)");
  ajouter_texte(table, "bilan.attente.desactivee",
                "compteurs d'attente desactives au demarrage du systeme (option psi=0 du noyau)",
                "waiting counters switched off at system start (kernel option psi=0)");
  ajouter_texte(table, "R13.titre",
                "L'ordinateur met longtemps à démarrer",
                "The computer takes a long time to start");
  ajouter_texte(table, "R13.explication",
                "Au dernier démarrage, l'écran de connexion est apparu {0} s après la mise sous tension.",
                "At the last start, the login screen appeared {0} s after the computer was switched on.");
  ajouter_texte(table, "R13.explication_sans_ecran",
                "Au dernier démarrage, le système a mis {0} s à être prêt.",
                "At the last start, the system took {0} s to be ready.");
  ajouter_texte(table, "R13.explication.causes",
                " Ce qui l'a le plus fait attendre : {0}.",
                " What made it wait most: {0}.");
  ajouter_texte(table, "R13.cause.micrologiciel",
                "le micrologiciel de l'ordinateur (BIOS/UEFI) et le chargeur de démarrage ({0} s), avant même le lancement de Linux",
                "the computer's firmware (BIOS/UEFI) and the boot loader ({0} s), before Linux even starts");
  ajouter_texte(table, "R13.cause.unite",
                "« {0} » ({1} s), qui {2}",
                "« {0} » ({1} s), which {2}");
  ajouter_texte(table, "R13.unite.attente_reseau_nm",
                "attend que le réseau soit prêt avant de continuer, ce qui est rarement utile sur un ordinateur portable",
                "waits for the network to be ready before going on, which is rarely useful on a laptop");
  ajouter_texte(table, "R13.unite.attente_reseau",
                "attend que le réseau soit prêt avant de continuer ; seuls les services de partage ou de serveur en ont besoin",
                "waits for the network to be ready before going on; only sharing or server services need it");
  ajouter_texte(table, "R13.unite.networking",
                "configure les cartes réseau de /etc/network/interfaces et attend leur adresse ; une carte débranchée y fait attendre",
                "sets up the network cards of /etc/network/interfaces and waits for their address; an unplugged card makes it wait");
  ajouter_texte(table, "R13.unite.networkmanager",
                "démarre la gestion du réseau",
                "starts network management");
  ajouter_texte(table, "R13.unite.plymouth",
                "retire l'écran de démarrage animé : il n'est pas lent lui-même, il attend que les services lancés avant l'écran de connexion aient fini",
                "takes the animated boot screen away: it is not slow itself, it waits for the services started before the login screen");
  ajouter_texte(table, "R13.unite.apt",
                "cherche les mises à jour du système au démarrage et occupe alors le disque et le réseau",
                "looks for system updates at start-up, keeping the disk and the network busy");
  ajouter_texte(table, "R13.unite.fstrim",
                "entretient le SSD (TRIM), d'ordinaire une fois par semaine",
                "maintains the SSD (TRIM), usually once a week");
  ajouter_texte(table, "R13.unite.fsck",
                "vérifie le système de fichiers d'un disque ; c'est long après un arrêt brutal ou sur un grand disque dur",
                "checks a drive's file system; it takes long after a sudden power-off or on a large hard disk");
  ajouter_texte(table, "R13.unite.snapd",
                "prépare les applications Snap ; sur un disque lent, cela retarde souvent le démarrage de plusieurs secondes",
                "prepares the Snap applications; on a slow drive this often delays the start by several seconds");
  ajouter_texte(table, "R13.unite.docker",
                "démarre Docker et ses conteneurs à chaque démarrage, même si vous ne vous en servez pas",
                "starts Docker and its containers at every start, even when you do not use them");
  ajouter_texte(table, "R13.unite.udev_settle",
                "attend que tous les périphériques soient détectés ; seuls d'anciens services le demandent encore",
                "waits until every device has been detected; only old services still ask for it");
  ajouter_texte(table, "R13.unite.journal",
                "recopie le journal du système sur le disque ; un journal très gros ou un disque lent le ralentit",
                "copies the system journal to the disk; a very large journal or a slow drive slows it down");
  ajouter_texte(table, "R13.unite.man_db",
                "met à jour l'index des pages de manuel",
                "updates the index of the manual pages");
  ajouter_texte(table, "R13.unite.connexion",
                "démarre l'écran de connexion",
                "starts the login screen");
  ajouter_texte(table, "R13.unite.chiffrement",
                "attend le mot de passe du disque chiffré ; le temps de le taper compte ici",
                "waits for the encrypted drive's passphrase; the time taken to type it counts here");
  ajouter_texte(table, "R13.unite.peripherique",
                "attend qu'un disque ou une partition soit détecté ; un disque lent ou une partition qui n'existe plus y fait attendre",
                "waits for a drive or partition to be detected; a slow drive or a partition that no longer exists makes it wait");
  ajouter_texte(table, "R13.unite.montage",
                "rend un disque ou un dossier accessible ; un partage réseau ou un disque lent y fait attendre",
                "makes a drive or a folder available; a network share or a slow drive makes it wait");
  ajouter_texte(table, "R13.unite.autre",
                "est un service du système ; `systemctl status {0}` dit à quoi il sert",
                "is a system service; `systemctl status {0}` tells what it is for");
  ajouter_texte(table, "R13.action",
                "Sorvane ne change rien au démarrage. Une personne à l'aise avec un terminal peut désactiver un service inutile avec `sudo systemctl disable <service>` ; ne désactivez jamais un service dont vous ne connaissez pas le rôle. Un micrologiciel lent se règle dans le BIOS/UEFI (démarrage rapide, ordre de démarrage).",
                "Sorvane changes nothing in the start-up. Someone at ease with a terminal can switch off a needless service with `sudo systemctl disable <service>`; never switch off a service whose role you do not know. A slow firmware is set in the BIOS/UEFI (fast boot, boot order).");
  ajouter_texte(table, "bilan.duree_demarrage.point",
                "Démarrage de l'ordinateur",
                "Computer start-up");
  ajouter_texte(table, "bilan.duree_demarrage.mesure",
                "{0} s, dont {1} s avant l'écran de connexion",
                "{0} s, of which {1} s before the login screen");
  ajouter_texte(table, "bilan.duree_demarrage.jusqu_ecran",
                "{0} s jusqu'à l'écran de connexion",
                "{0} s to the login screen");
  ajouter_texte(table, "bilan.duree_demarrage.sans_ecran",
                "{0} s (sans écran de connexion graphique)",
                "{0} s (no graphical login screen)");
  ajouter_texte(table, "bilan.duree_demarrage.session",
                ", puis {0} s pour ouvrir la session",
                ", then {0} s to open the session");
  ajouter_texte(table, "bilan.duree_demarrage.sans_systemd",
                "ce système ne démarre pas avec systemd : la durée du démarrage n'est pas connue",
                "this system does not start with systemd: the start-up time is not known");
  ajouter_texte(table, "bilan.duree_demarrage.sans_bus",
                "le gestionnaire du système (systemd) ne répond pas sur le bus D-Bus",
                "the system manager (systemd) does not answer on the D-Bus bus");
  ajouter_texte(table, "bilan.duree_demarrage.en_cours",
                "le démarrage n'est pas encore terminé : des services sont encore en cours de lancement",
                "the start-up has not finished yet: services are still being started");
  ajouter_texte(table, "R14.titre",
                "Une application occupe beaucoup l'ordinateur",
                "An application is keeping the computer busy");
  ajouter_texte(table, "R14.explication",
                "« {0} » a utilisé {1} % d'un cœur et {2} Go à travers {3} processus pendant la mesure. Aucun de ses processus ne dépasse seul le seuil, mais ensemble ils ralentissent l'ordinateur.",
                "« {0} » used {1} % of one core and {2} GB across {3} processes during the measurement. None of its processes crosses the line alone, but together they slow the computer down.");
  ajouter_texte(table, "R14.explication_memoire",
                "« {0} » occupe {2} Go de mémoire vive à travers {3} processus (et {1} % d'un cœur pendant la mesure) : c'est une grande part de la mémoire de l'ordinateur.",
                "« {0} » holds {2} GB of working memory across {3} processes (and {1} % of one core during the measurement): a large share of the computer's memory.");
  ajouter_texte(table, "R14.action",
                "Si vous ne vous servez pas de « {0} » en ce moment, fermez-la : toutes ses fenêtres et tous ses onglets se fermeront avec elle. Sinon, fermez les fenêtres ou onglets dont vous n'avez plus besoin.",
                "If you are not using « {0} » right now, close it: all its windows and tabs will close with it. Otherwise, close the windows or tabs you no longer need.");
  return table;
}

}  // namespace

const TableTextes& table_textes() {
  static const TableTextes TABLE = construire_table();
  return TABLE;
}

}  // namespace sorvane::moteur
