<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>l&apos;option «&#xa0;%1&#xa0;» demande une valeur</translation>
    </message>
    <message>
        <source>Usage: quarvel [--help | --version]
Shows the Quarvel information ticker at the right edge of the screen.
It is started from the desktop&apos;s menu, and at login by its autostart entry
(on or off in the ticker&apos;s menu: Settings).

  -h, --help  Show this help and end.
  --version   Show the version and the info address built in, and end.

Qt&apos;s options -display NAME, -platform NAME and -style NAME are taken too.
Exit codes: 0 ended normally, 1 could not start or lost its display,
2 wrong usage. See quarvel(1).
</source>
        <extracomment>The answer to --help. &quot;Settings&quot; is the menu item of that name; the options stay as they are. Lines of at most 80 characters.</extracomment>
        <translation>Utilisation&#xa0;: quarvel [--help | --version]
Affiche le bandeau d&apos;informations Quarvel au bord droit de l&apos;écran.
Il est lancé depuis le menu du bureau, et à l&apos;ouverture de session par son
entrée de démarrage automatique (activée ou désactivée dans le menu du
bandeau&#xa0;: Paramètres).

  -h, --help  Afficher cette aide et quitter.
  --version   Afficher la version et l&apos;adresse des infos intégrée, et quitter.

Les options de Qt -display NOM, -platform NOM et -style NOM sont aussi
acceptées.
Codes de sortie&#xa0;: 0 fin normale, 1 démarrage impossible ou affichage perdu,
2 mauvaise utilisation. Voir quarvel(1).
</translation>
    </message>
    <message>
        <source>Info address: %1</source>
        <translation>Adresse des infos&#xa0;: %1</translation>
    </message>
    <message>
        <source>takes no arguments (&apos;%1&apos;)</source>
        <translation>n&apos;accepte aucun argument («&#xa0;%1&#xa0;»)</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>option «&#xa0;%1&#xa0;» inconnue</translation>
    </message>
    <message>
        <source>not started by the restored session: the ticker starts at login through its autostart entry alone</source>
        <translation>non lancé par la session restaurée&#xa0;: le bandeau ne démarre à l&apos;ouverture de session que par son entrée de démarrage automatique</translation>
    </message>
    <message>
        <source>neither DISPLAY nor WAYLAND_DISPLAY is set</source>
        <translation>ni DISPLAY ni WAYLAND_DISPLAY n&apos;est défini</translation>
    </message>
    <message>
        <source>the X display &apos;%1&apos; cannot be opened</source>
        <translation>l&apos;affichage X «&#xa0;%1&#xa0;» ne peut pas être ouvert</translation>
    </message>
    <message>
        <source>the Wayland display &apos;%1&apos; does not answer</source>
        <translation>l&apos;affichage Wayland «&#xa0;%1&#xa0;» ne répond pas</translation>
    </message>
    <message>
        <source>the X display &apos;%1&apos; cannot be opened, and the Wayland display &apos;%2&apos; does not answer</source>
        <translation>l&apos;affichage X «&#xa0;%1&#xa0;» ne peut pas être ouvert, et l&apos;affichage Wayland «&#xa0;%2&#xa0;» ne répond pas</translation>
    </message>
    <message>
        <source>there is no display to show the ticker on: %1.
Start it inside your desktop session: from the desktop&apos;s menu, or from a terminal on the desktop.
From elsewhere (ssh, a text console), DISPLAY must name the session&apos;s display, and XAUTHORITY its key.
</source>
        <extracomment>Said when the ticker is started with no display to show it on; %1 says why.</extracomment>
        <translation>il n&apos;y a aucun affichage où montrer le bandeau&#xa0;: %1.
Lancez-le dans votre session de bureau&#xa0;: depuis le menu du bureau, ou depuis un terminal sur le bureau.
Depuis un autre endroit (ssh, une console texte), DISPLAY doit nommer l&apos;affichage de la session, et XAUTHORITY sa clé.
</translation>
    </message>
</context>
<context>
    <name>LogMessages</name>
    <message>
        <source>checking for new info</source>
        <extracomment>A line of the Log window, after the time of day and &quot; : &quot;.</extracomment>
        <translation>recherche de nouvelles infos</translation>
    </message>
    <message>
        <source>displaying new info</source>
        <extracomment>A line of the Log window, after the time of day and &quot; : &quot;.</extracomment>
        <translation>affichage des nouvelles infos</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>an unknown error</source>
        <extracomment>Stands for %1 in the message that Quarvel could not start.</extracomment>
        <translation>une erreur inconnue</translation>
    </message>
    <message>
        <source>Quarvel could not start: %1

Install the program again; if this keeps happening, report this message to its maker.</source>
        <extracomment>The message box when the program cannot start; %1 says why (in English where it comes from the system).</extracomment>
        <translation>Quarvel n&apos;a pas pu démarrer&#xa0;: %1

Réinstallez le programme&#xa0;; si cela se reproduit, signalez ce message à son éditeur.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Settings</source>
        <extracomment>The title of the Settings window.</extracomment>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Automatically start at login</source>
        <extracomment>The one check box of the Settings window.</extracomment>
        <translation>Démarrer automatiquement à l&apos;ouverture de session</translation>
    </message>
</context>
<context>
    <name>TTickerForm</name>
    <message>
        <source>Full View</source>
        <extracomment>Menu item: opens the strip&apos;s full view, below its title strip.</extracomment>
        <translation>Vue complète</translation>
    </message>
    <message>
        <source>Minimum View</source>
        <extracomment>Menu item: shrinks the strip to its title strip.</extracomment>
        <translation>Vue minimale</translation>
    </message>
    <message>
        <source>Check for new info</source>
        <extracomment>Menu item: downloads the info file now.</extracomment>
        <translation>Rechercher de nouvelles infos</translation>
    </message>
    <message>
        <source>Settings</source>
        <extracomment>Menu item: opens the Settings window.</extracomment>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Show log</source>
        <extracomment>Menu item: opens the Log window.</extracomment>
        <translation>Afficher le journal</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>Menu item: ends the program.</extracomment>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Menu</source>
        <extracomment>What a screen reader says of the menu button at the left end of the strip.</extracomment>
        <translation>Menu</translation>
    </message>
</context>
<context>
    <name>TlogForm</name>
    <message>
        <source>Log</source>
        <extracomment>The title of the Log window.
----------
What a screen reader calls the text of the Log window.</extracomment>
        <translation>Journal</translation>
    </message>
</context>
<context>
    <name>quarvel::LogView</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Tout &amp;sélectionner</translation>
    </message>
</context>
</TS>
