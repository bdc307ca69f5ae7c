-English:>Formwright
-German:>Formwright
-French:>Formwright
-Spanish:>Formwright

-English:>Directory for convert files form:
-German:>Verzeichnis der umzuwandelnden Formulardateien:
-French:>Dossier des fichiers de fiches à convertir :
-Spanish:>Carpeta de los archivos de formulario a convertir:

-English:>&Browse...
-German:>Du&rchsuchen...
-French:>&Parcourir...
-Spanish:>E&xaminar...

-English:>Create backup files
-German:>Sicherungsdateien anlegen
-French:>Créer des copies de sauvegarde
-Spanish:>Crear copias de seguridad

-English:>Include subdirectories
-German:>Unterverzeichnisse einbeziehen
-French:>Inclure les sous-dossiers
-Spanish:>Incluir subcarpetas

-English:>&Convert
-German:>&Umwandeln
-French:>&Convertir
-Spanish:>&Convertir

-English:>&Add...
-German:>Hin&zufügen...
-French:>A&jouter...
-Spanish:>Aña&dir...

-English:>&Edit...
-German:>&Bearbeiten...
-French:>&Modifier...
-Spanish:>&Editar...

-English:>&Delete
-German:>&Löschen
-French:>&Supprimer
-Spanish:>E&liminar

-English:>&File
-German:>&Datei
-French:>&Fichier
-Spanish:>&Archivo

-English:>E&xit
-German:>&Beenden
-French:>&Quitter
-Spanish:>&Salir

-English:>&Language
-German:>&Sprache
-French:>&Langue
-Spanish:>&Idioma

-English:>&Help
-German:>&Hilfe
-French:>&Aide
-Spanish:>Ay&uda

-English:>&About
-German:>&Info
-French:>À &propos
-Spanish:>&Acerca de

-English:>Converted complete. Find files: %s¶¶ Convert files: %s¶¶ Error files: %s
-German:>Umwandlung beendet. Gefundene Dateien: %s¶¶ Umgewandelte Dateien: %s¶¶ Fehlerhafte Dateien: %s
-French:>Conversion terminée. Fichiers trouvés : %s¶¶ Fichiers convertis : %s¶¶ Fichiers en erreur : %s
-Spanish:>Conversión terminada. Archivos encontrados: %s¶¶ Archivos convertidos: %s¶¶ Archivos con errores: %s

-English:>Select directory for change property
-German:>Verzeichnis zum Ändern der Eigenschaft wählen
-French:>Choisir le dossier où changer la propriété
-Spanish:>Elegir la carpeta donde cambiar la propiedad

-English:>Warning
-German:>Warnung
-French:>Avertissement
-Spanish:>Advertencia

-English:>Error
-German:>Fehler
-French:>Erreur
-Spanish:>Error

-English:>Information
-German:>Information
-French:>Information
-Spanish:>Información

-English:>Confirm
-German:>Bestätigen
-French:>Confirmer
-Spanish:>Confirmar

-English:>&Yes
-German:>&Ja
-French:>&Oui
-Spanish:>&Sí

-English:>&No
-German:>&Nein
-French:>&Non
-Spanish:>&No

-English:>OK
-German:>OK
-French:>OK
-Spanish:>Aceptar

-English:>Cancel
-German:>Abbrechen
-French:>Annuler
-Spanish:>Cancelar

-English:>&Abort
-German:>&Abbrechen
-French:>&Abandonner
-Spanish:>&Anular

-English:>&Retry
-German:>&Wiederholen
-French:>&Réessayer
-Spanish:>&Reintentar

-English:>&Ignore
-German:>&Ignorieren
-French:>&Ignorer
-Spanish:>&Omitir

-English:>&All
-German:>&Alle
-French:>&Tous
-Spanish:>&Todos

-English:>N&o to All
-German:>N&ein für alle
-French:>N&on à tous
-Spanish:>N&o a todo

-English:>Yes to &All
-German:>Ja für &alle
-French:>Oui à &tous
-Spanish:>Sí a &todo

-English:>Item
-German:>Eintrag
-French:>Élément
-Spanish:>Elemento

-English:>Add new item
-German:>Neuen Eintrag hinzufügen
-French:>Ajouter un élément
-Spanish:>Añadir un elemento

-English:>Edit item
-German:>Eintrag bearbeiten
-French:>Modifier l'élément
-Spanish:>Editar el elemento

-English:>Title
-German:>Titel
-French:>Titre
-Spanish:>Título

-English:>Property name
-German:>Eigenschaftsname
-French:>Nom de la propriété
-Spanish:>Nombre de la propiedad

-English:>Include substrings
-German:>Teilzeichenfolgen einbeziehen
-French:>Inclure les sous-chaînes
-Spanish:>Incluir subcadenas

-English:>Action
-German:>Aktion
-French:>Action
-Spanish:>Acción

-English:>Delete
-German:>Löschen
-French:>Supprimer
-Spanish:>Eliminar

-English:>Replace to:
-German:>Ersetzen durch:
-French:>Remplacer par :
-Spanish:>Reemplazar por:

-English:> lines
-German:> Zeilen
-French:> lignes
-Spanish:> líneas

-English:>The title must not contain the character "|".
-German:>Der Titel darf das Zeichen "|" nicht enthalten.
-French:>Le titre ne doit pas contenir le caractère « | ».
-Spanish:>El título no debe contener el carácter "|".

-English:>The settings file cannot keep this property name. It must not be the name of one of the file's own sections, begin with "~Lines ", hold "]" or a line break, or begin or end with white space.
-German:>Die Einstellungsdatei kann diesen Eigenschaftsnamen nicht speichern. Er darf keinen Abschnitt der Datei benennen, nicht mit "~Lines " beginnen, kein "]" und keinen Zeilenumbruch enthalten und nicht mit Leerraum beginnen oder enden.
-French:>Le fichier de réglages ne peut pas garder ce nom de propriété. Il ne doit pas nommer une section du fichier, commencer par « ~Lines », contenir « ] » ou un saut de ligne, ni commencer ou finir par un blanc.
-Spanish:>El archivo de configuración no puede guardar este nombre de propiedad. No debe nombrar una sección del archivo, empezar por "~Lines ", contener "]" ni un salto de línea, ni empezar o terminar con espacio.

-English:>About Formwright
-German:>Über Formwright
-French:>À propos de Formwright
-Spanish:>Acerca de Formwright

-English:> This program was created with using Lingora component. The component comes with the source code of this program.
-German:> Dieses Programm wurde mit der Komponente Lingora erstellt. Die Komponente liegt dem Quelltext dieses Programms bei.
-French:> Ce programme a été créé avec le composant Lingora. Le composant est fourni avec le code source de ce programme.
-Spanish:> Este programa se creó con el componente Lingora. El componente se incluye con el código fuente de este programa.

-English:>Version @PROJECT_VERSION@
-German:>Version @PROJECT_VERSION@
-French:>Version @PROJECT_VERSION@
-Spanish:>Versión @PROJECT_VERSION@

-English:>Made by the Formwright team
-German:>Erstellt vom Formwright-Team
-French:>Réalisé par l'équipe Formwright
-Spanish:>Hecho por el equipo de Formwright

-English:>Questions and reports: see the project notes
-German:>Fragen und Meldungen: siehe die Projekthinweise
-French:>Questions et signalements : notes du projet
-Spanish:>Preguntas e informes: notas del proyecto


-English:>The lines give the new value only, e.g. 'Tahoma'
-German:>Die Zeilen geben nur den neuen Wert an, z. B. 'Tahoma'
-French:>Les lignes donnent seulement la nouvelle valeur, p. ex. 'Tahoma'
-Spanish:>Las líneas dan solo el nuevo valor, p. ej. 'Tahoma'

-English:>A replacement line begins with the rule's own property, so the rule would replace its own lines and every form would fail. The lines give the new value only.¶¶Keep only the value of such lines?
-German:>Eine Ersetzungszeile beginnt mit der Eigenschaft der Regel selbst; die Regel würde so ihre eigenen Zeilen ersetzen, und jedes Formular schlüge fehl. Die Zeilen geben nur den neuen Wert an.¶¶Von solchen Zeilen nur den Wert behalten?
-French:>Une ligne de remplacement commence par la propriété de la règle elle-même : la règle remplacerait ses propres lignes et chaque fiche échouerait. Les lignes donnent seulement la nouvelle valeur.¶¶Ne garder que la valeur de ces lignes ?
-Spanish:>Una línea de reemplazo empieza con la propiedad de la propia regla, así que la regla reemplazaría sus propias líneas y todos los formularios fallarían. Las líneas dan solo el nuevo valor.¶¶¿Conservar solo el valor de esas líneas?

-English:>&Stop
-German:>&Anhalten
-French:>A&rrêter
-Spanish:>De&tener

-English:>Stopped: %s files were not converted.
-German:>Angehalten: %s Dateien wurden nicht umgewandelt.
-French:>Arrêté : %s fichiers n'ont pas été convertis.
-Spanish:>Detenido: %s archivos no se convirtieron.
