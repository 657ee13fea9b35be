<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>Option „%1“ braucht einen Wert</translation>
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
        <translation>Aufruf: quarvel [--help | --version]
Zeigt den Quarvel-Infoticker am rechten Bildschirmrand.
Er wird aus dem Menü der Arbeitsumgebung gestartet und bei der Anmeldung von
seinem Autostart-Eintrag (ein- und auszuschalten im Menü des Tickers:
Einstellungen).

  -h, --help  Diese Hilfe anzeigen und beenden.
  --version   Die Version und die eingebaute Info-Adresse anzeigen und beenden.

Die Qt-Optionen -display NAME, -platform NAME und -style NAME werden ebenfalls
angenommen.
Beendigungsstatus: 0 normal beendet, 1 konnte nicht starten oder hat seine
Anzeige verloren, 2 falscher Aufruf. Siehe quarvel(1).
</translation>
    </message>
    <message>
        <source>Info address: %1</source>
        <translation>Info-Adresse: %1</translation>
    </message>
    <message>
        <source>takes no arguments (&apos;%1&apos;)</source>
        <translation>nimmt keine Argumente an („%1“)</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>not started by the restored session: the ticker starts at login through its autostart entry alone</source>
        <translation>nicht von der wiederhergestellten Sitzung gestartet: Der Ticker startet bei der Anmeldung allein über seinen Autostart-Eintrag</translation>
    </message>
    <message>
        <source>neither DISPLAY nor WAYLAND_DISPLAY is set</source>
        <translation>weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt</translation>
    </message>
    <message>
        <source>the X display &apos;%1&apos; cannot be opened</source>
        <translation>die X-Anzeige „%1“ lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>the Wayland display &apos;%1&apos; does not answer</source>
        <translation>die Wayland-Anzeige „%1“ antwortet nicht</translation>
    </message>
    <message>
        <source>the X display &apos;%1&apos; cannot be opened, and the Wayland display &apos;%2&apos; does not answer</source>
        <translation>die X-Anzeige „%1“ lässt sich nicht öffnen, und die Wayland-Anzeige „%2“ antwortet nicht</translation>
    </message>
    <message>
        <source>there is no display to show the ticker on: %1.
Start it inside your desktop session: from the desktop&apos;s menu, or from a terminal on the desktop.
From elsewhere (ssh, a text console), DISPLAY must name the session&apos;s display, and XAUTHORITY its key.
</source>
        <extracomment>Said when the ticker is started with no display to show it on; %1 says why.</extracomment>
        <translation>es gibt keine Anzeige, auf der der Ticker erscheinen kann: %1.
Starten Sie ihn in Ihrer Desktop-Sitzung: aus dem Menü der Arbeitsumgebung oder aus einem Terminal auf dem Desktop.
Von anderswo aus (ssh, eine Textkonsole) muss DISPLAY die Anzeige der Sitzung nennen und XAUTHORITY ihren Schlüssel.
</translation>
    </message>
</context>
<context>
    <name>LogMessages</name>
    <message>
        <source>checking for new info</source>
        <extracomment>A line of the Log window, after the time of day and &quot; : &quot;.</extracomment>
        <translation>Suche nach neuen Infos</translation>
    </message>
    <message>
        <source>displaying new info</source>
        <extracomment>A line of the Log window, after the time of day and &quot; : &quot;.</extracomment>
        <translation>Anzeige neuer Infos</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>an unknown error</source>
        <extracomment>Stands for %1 in the message that Quarvel could not start.</extracomment>
        <translation>ein unbekannter Fehler</translation>
    </message>
    <message>
        <source>Quarvel could not start: %1

Install the program again; if this keeps happening, report this message to its maker.</source>
        <extracomment>The message box when the program cannot start; %1 says why (in English where it comes from the system).</extracomment>
        <translation>Quarvel konnte nicht starten: %1

Installieren Sie das Programm neu. Wenn das wieder vorkommt, schicken Sie diese Meldung an seinen Hersteller.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Settings</source>
        <extracomment>The title of the Settings window.</extracomment>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Automatically start at login</source>
        <extracomment>The one check box of the Settings window.</extracomment>
        <translation>Beim Anmelden automatisch starten</translation>
    </message>
</context>
<context>
    <name>TTickerForm</name>
    <message>
        <source>Full View</source>
        <extracomment>Menu item: opens the strip&apos;s full view, below its title strip.</extracomment>
        <translation>Vollansicht</translation>
    </message>
    <message>
        <source>Minimum View</source>
        <extracomment>Menu item: shrinks the strip to its title strip.</extracomment>
        <translation>Minimalansicht</translation>
    </message>
    <message>
        <source>Check for new info</source>
        <extracomment>Menu item: downloads the info file now.</extracomment>
        <translation>Nach neuen Infos suchen</translation>
    </message>
    <message>
        <source>Settings</source>
        <extracomment>Menu item: opens the Settings window.</extracomment>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Show log</source>
        <extracomment>Menu item: opens the Log window.</extracomment>
        <translation>Protokoll anzeigen</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>Menu item: ends the program.</extracomment>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Menu</source>
        <extracomment>What a screen reader says of the menu button at the left end of the strip.</extracomment>
        <translation>Menü</translation>
    </message>
</context>
<context>
    <name>TlogForm</name>
    <message>
        <source>Log</source>
        <extracomment>The title of the Log window.
----------
What a screen reader calls the text of the Log window.</extracomment>
        <translation>Protokoll</translation>
    </message>
</context>
<context>
    <name>quarvel::LogView</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
</context>
</TS>
