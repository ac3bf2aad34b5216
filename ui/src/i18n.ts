// The text catalogue in Spanish and English, with identical structure, and its lookups.
import { SHIPPED_VERSION } from './bridge';
import { LG_DEVELOPER_SITE, SAMSUNG_ACCOUNT_SITE, SAMSUNG_DEV_MODE_CODE } from './product';
import type { DownloadShown } from './wizard/logic';

export type Lang = 'es' | 'en';

// A tutorial text that names a web site: the text before it, the site's address, the rest.
export type SiteText = readonly [before: string, site: string, after: string];
export interface TutorialItem {
  t: string;
  d: string | SiteText;
}

const spacedCode = SAMSUNG_DEV_MODE_CODE.split('').join(' ');

const es = {
  appName: 'ZELQ TV INSTALL',
  tagline: 'Instala ZELQ IPTV Player en tu TV LG o Samsung en pocos pasos',
  steps: ['Tu TV', 'Preparar la TV', 'Conectar', 'Instalar'],
  selfUpdate: {
    checking: 'Buscando actualizaciones…',
    updating: 'Actualizando ZELQ TV INSTALL a la versión {v}…',
    wait: 'No cierres el programa. Se volverá a abrir solo al terminar.',
    slow: 'La descarga está tardando. Puedes seguir con la versión actual y actualizar la próxima vez.',
    goOn: 'Seguir sin actualizar',
  },
  back: 'Atrás',
  next: 'Siguiente',
  lang: 'English',
  brand: {
    title: '¿Qué TV tienes?',
    sub: 'Elige la marca para mostrarte los pasos correctos.',
    lg: 'LG',
    lgSub: 'webOS · Lista para instalar',
    samsung: 'Samsung',
    samsungSub: 'Tizen · Lista para instalar',
  },
  prepare: {
    title: 'Prepara tu TV LG (solo la primera vez)',
    intro: 'Sigue estos pasos con el control remoto de tu TV. Tarda unos 5 minutos.',
    items: [
      {
        t: 'Descarga la app «Developer Mode»',
        d: 'En tu TV abre la tienda «LG Content Store», busca «Developer Mode» e instálala. Es gratuita.',
      },
      {
        t: 'Inicia sesión',
        d: [
          'Abre «Developer Mode» e inicia sesión con tu cuenta de LG Developer (se crea gratis en ',
          LG_DEVELOPER_SITE,
          ' desde tu celular o PC).',
        ],
      },
      {
        t: 'Activa las dos opciones',
        d: 'Pon «Dev Mode Status» en ON y «Key Server» en ON. La TV se reiniciará sola.',
      },
      {
        t: 'Anota la IP y la clave',
        d: 'Cuando la TV encienda, vuelve a abrir «Developer Mode». Verás la «IP» de la TV (ej. 192.168.1.25) y la «Passphrase» (la clave de 6 letras o números).',
      },
      {
        t: 'Misma red y TV encendida',
        d: 'Tu PC y tu TV deben estar en el mismo Wi-Fi o red. Deja la TV encendida mientras instalas. Si pasan muchas horas, abre Developer Mode y pulsa «Extend» para que no se apague.',
      },
    ] as TutorialItem[],
    start: 'Ya hice esto, continuar',
  },
  connect: {
    title: 'Datos de tu TV',
    ip: 'IP de la TV',
    ipHint: 'Ejemplo: 192.168.1.25',
    pass: 'Clave (Passphrase)',
    passHint: '6 letras o números que muestra Developer Mode',
    remembered: 'Recordamos la última TV que usaste.',
    help: '¿No encuentras estos datos? Vuelve al paso 1.',
  },
  install: {
    title: 'Instalar ZELQ IPTV Player',
    button: 'Instalar / Actualizar',
    checkUpdate: 'Buscar actualización',
    installedNow: 'Versión instalada: {v}',
    none: 'Aún no instalada desde esta PC',
    latestIs: 'Última versión disponible: {v}',
    updateAvailable: '¡Hay una versión nueva! Pulsa «Instalar / Actualizar».',
    upToDate: 'Ya tienes la última versión.',
    offline: 'No se pudo consultar el servidor. Se usará la copia incluida en este programa.',
    working: 'No apagues la TV ni cierres esta ventana…',
    download: {
      label: 'Descarga',
      percent: '{n} %',
      received: '{n} MB descargados',
    },
    stages: {
      Downloading: 'Descargando la última versión',
      Validating: 'Revisando tus datos',
      Authorizing: 'Conectando con la TV',
      Installing: 'Instalando la aplicación',
      Launching: 'Abriendo la aplicación',
      Completed: 'Listo',
    } as Record<string, string>,
    done: '¡Listo! ZELQ IPTV Player ya está en tu TV y se abrió automáticamente.',
    doneVersion: 'Versión {v}',
    shippedVersion: 'incluida',
    again: 'Instalar en otra TV',
  },
  errors: {
    E_BAD_IP: 'La IP no es válida. Debe verse así: 192.168.1.25 (es la que muestra Developer Mode).',
    E_BAD_PASSPHRASE:
      'La clave debe tener exactamente 6 letras o números, tal como la muestra Developer Mode.',
    E_CONNECT:
      'No se pudo conectar con la TV. Revisa que esté encendida, en la misma red que tu PC y con «Dev Mode Status» y «Key Server» en ON.',
    E_PASSPHRASE:
      'La TV no aceptó la clave. Mira otra vez la «Passphrase» en Developer Mode (a veces cambia) y escríbela de nuevo.',
    E_INSTALL:
      'No se pudo instalar la aplicación. Reinicia la TV, abre Developer Mode y vuelve a intentarlo.',
    E_LAUNCH:
      'Se instaló, pero no se pudo abrir sola. Búscala en tus aplicaciones de la TV: «ZELQ IPTV Player».',
    E_PAYLOAD:
      'No hay internet y la copia incluida está dañada. Conéctate a internet e inténtalo de nuevo.',
    E_FEED:
      'La actualización del servidor no pasó la verificación de seguridad. Inténtalo más tarde.',
    E_WORKSPACE: 'No se pudo preparar una carpeta temporal en tu PC.',
    other: 'Ocurrió un error inesperado. Inténtalo de nuevo.',
    E_S_NOTV:
      'No hay ninguna TV Samsung en esa IP. Revisa que esté encendida, en la misma red que tu PC y con «Developer mode» en ON (después de reiniciar). Si Windows muestra un aviso del firewall (acceso a la red), pulsa «Permitir acceso»; sin eso la instalación no avanza.',
    E_S_LOGIN:
      'No se completó el inicio de sesión de Samsung. Inténtalo de nuevo y termina el inicio de sesión en el navegador.',
    E_S_CERT:
      'La TV rechazó el certificado. Vuelve a intentarlo; si sigue igual, apaga y enciende la TV y repite el paso de «Developer mode».',
    E_S_INSTALL:
      'No se pudo instalar la aplicación. Reinicia la TV, confirma que «Developer mode» sigue en ON y vuelve a intentarlo.',
    E_RUNTIME:
      'No se pudo ejecutar el programa de instalación incluido. Revisa tu antivirus y vuelve a abrir esta app.',
  } as Record<string, string>,
  sam: {
    tagline: 'Instala ZELQ IPTV Player en tu TV Samsung en pocos pasos',
    prepare: {
      title: 'Prepara tu TV Samsung (solo la primera vez)',
      intro: 'Sigue estos pasos con el control remoto de tu TV. Tarda unos 5 minutos.',
      items: [
        {
          t: 'Abre «Apps» y escribe ' + SAMSUNG_DEV_MODE_CODE,
          d:
            'En el menú de tu TV entra a «Apps» y, con el control, escribe ' +
            spacedCode +
            '. Si tu control no tiene números, pulsa el botón «123» o usa la app gratis «SmartThings» en tu celular (control remoto virtual).',
        },
        {
          t: 'Activa «Developer mode»',
          d: 'Pon «Developer mode» en ON. En «Host PC IP» escribe la IP de este computador (te la mostramos aquí abajo) y pulsa OK. Luego reinicia la TV.',
        },
        {
          t: 'Misma red y TV encendida',
          d: 'Tu PC y tu TV deben estar en el mismo Wi-Fi o red. Deja la TV encendida mientras instalas.',
        },
        {
          t: 'Cuenta Samsung gratis',
          d: [
            'Al instalar se abrirá tu navegador una sola vez para iniciar sesión con una cuenta Samsung (se crea gratis en ',
            SAMSUNG_ACCOUNT_SITE,
            '). Es para autorizar tu TV; no se guarda tu clave.',
          ],
        },
      ] as TutorialItem[],
      start: 'Ya hice esto, continuar',
      pcIp: 'IP de este computador (para «Host PC IP»):',
      pcIpWait: 'Buscando la IP de este computador…',
      pcIpFail:
        'No pudimos leer la IP de este computador. Escribe «ipconfig» en el menú de inicio de Windows y busca «Dirección IPv4».',
    },
    connect: {
      title: 'Tu TV Samsung',
      search: 'Buscar mi TV',
      searching: 'Buscando TVs Samsung en tu red…',
      found: 'TVs encontradas (toca la tuya):',
      foundNone:
        'No encontramos ninguna TV. Revisa que esté encendida con Developer mode activado, o escribe su IP abajo.',
      notReady: 'Developer mode apagado',
      blocked:
        'El firewall de tu PC bloqueó la búsqueda. Permite el acceso a esta app o escribe la IP de la TV a mano.',
      ip: 'IP de la TV',
      ipHint: 'Ejemplo: 192.168.1.25 (en la TV: Ajustes → Red → Estado de la red)',
      help: '¿Necesitas ayuda para preparar la TV? Vuelve al paso 1.',
    },
    install: {
      button: 'Instalar',
      firstTime:
        'La primera vez se abrirá tu navegador para iniciar sesión en Samsung. Hazlo y vuelve a esta ventana.',
      loginNow:
        'Inicia sesión con tu cuenta Samsung en el navegador que se abrió. Cuando termines, vuelve aquí.',
      stages: {
        Validating: 'Revisando tus datos',
        Login: 'Iniciando sesión en Samsung',
        Authorizing: 'Autorizando tu TV',
        Installing: 'Instalando la aplicación',
        Launching: 'Abriendo la aplicación',
        Completed: 'Listo',
      } as Record<string, string>,
      firewall:
        'Si Windows muestra un aviso del firewall (acceso a la red), pulsa «Permitir acceso»; sin eso la instalación no avanza.',
    },
  },
  // LG's Developer Mode session: the note after an LG install and the reminder on a later start.
  devmode: {
    why: 'LG borra las apps instaladas con Developer Mode cuando termina la sesión de Developer Mode.',
    renewed: 'Esta instalación renovó hoy la sesión.',
    failed: 'Esta vez no se pudo renovar la sesión: abre Developer Mode en la TV y pulsa «Extend».',
    keep: 'Para conservar la app, vuelve a ejecutar este instalador cada pocas semanas o pulsa «Extend» en Developer Mode en la TV. Developer Mode muestra cuánto tiempo le queda a la sesión.',
    reminder: {
      title: 'Renueva Developer Mode en tu TV LG',
      lastRenewed:
        'La sesión de Developer Mode de tu TV LG ({ip}) se renovó por última vez el {date}. LG borra la app cuando la sesión termina.',
      never:
        'La sesión de Developer Mode de tu TV LG ({ip}) nunca se ha renovado desde esta PC. LG borra la app cuando la sesión termina.',
      lastFailed: 'El último intento, el {date}, no funcionó.',
      renewNow: 'Renovar ahora',
      notNow: 'Ahora no',
      ask: 'Enciende la TV, abre Developer Mode y escribe la clave (Passphrase) que muestra.',
      pass: 'Clave (Passphrase) para renovar',
      renew: 'Renovar',
      cancel: 'Cancelar',
      renewing: 'Renovando la sesión… deja la TV encendida.',
      renewed: 'Listo: la sesión de Developer Mode se renovó hoy.',
      close: 'Cerrar',
    },
    // Where the install's message would mislead: a renewal installs nothing.
    errors: {
      E_LAUNCH: 'La TV no aceptó la renovación. Abre Developer Mode en la TV y pulsa «Extend».',
    } as Record<string, string>,
  },
  // "Check the TV": one sentence per finding, by brand, check and result.
  check: {
    button: 'Revisar la TV',
    running: 'Revisando la TV…',
    title: 'Lo que encontramos en la TV:',
    allPassed: 'La TV está lista. Si algo sigue fallando, reiníciala y vuelve a intentarlo.',
    someUnknown: 'No se pudo revisar todo. Vuelve a revisar la TV en un momento.',
    otherFailed: 'Algo no está bien en la TV. Reiníciala y vuelve a intentarlo.',
    lg: {
      tv_reachable: {
        passed: 'La TV responde en {ip}.',
        failed:
          'La TV no responde en {ip}. Enciéndela (si está en reposo, despiértala con el control) y revisa que esté en la misma red que tu PC y que la IP sea la que muestra Developer Mode.',
      },
      developer_mode: {
        passed: 'Developer Mode está activado.',
        failed:
          'Developer Mode está apagado. Abre Developer Mode en la TV y pon «Dev Mode Status» en ON; si ya está en ON, apaga y enciende la TV.',
      },
      key_server: {
        passed: '«Key Server» está activado.',
        failed: '«Key Server» está apagado. Abre Developer Mode en la TV y pon «Key Server» en ON.',
      },
    } as Record<string, { passed: string; failed: string }>,
    samsung: {
      tv_reachable: {
        passed: 'La TV Samsung responde en {ip}.',
        failed:
          'La TV no responde en {ip}. Enciéndela y revisa que esté en la misma red que tu PC y que la IP sea la correcta (en la TV: Ajustes → Red → Estado de la red).',
      },
      developer_mode: {
        passed: '«Developer mode» está activado.',
        failed:
          '«Developer mode» está apagado. En la TV abre «Apps», escribe ' +
          SAMSUNG_DEV_MODE_CODE +
          ', pon «Developer mode» en ON, escribe la IP de este computador en «Host PC IP», pulsa OK y reinicia la TV.',
      },
      developer_ip: {
        passed: '«Developer mode» apunta a este computador.',
        failed: '«Developer mode» de la TV apunta a otro computador ({tv}), no a este.',
      },
      debug_port: {
        passed: 'El puerto de instalación de la TV (26101) está abierto.',
        failed:
          'La TV tiene cerrado su puerto de instalación (26101). Desenchufa la TV de la corriente, espera 30 segundos y vuelve a enchufarla.',
      },
    } as Record<string, { passed: string; failed: string }>,
    developerIpNone: '«Developer mode» de la TV no apunta a este computador.',
    developerIpHow:
      'En la TV abre «Apps», escribe ' +
      SAMSUNG_DEV_MODE_CODE +
      ', escribe {pc} (la IP de este computador) en «Host PC IP», pulsa OK y reinicia la TV.',
    developerIpHowNoPc:
      'En la TV abre «Apps», escribe ' +
      SAMSUNG_DEV_MODE_CODE +
      ', escribe la IP de este computador en «Host PC IP», pulsa OK y reinicia la TV.',
  },
  // Details for support after a failure.
  details: {
    copy: 'Copiar detalles',
    label: 'Detalles para soporte',
    copied: 'Copiado. Pégalo en tu mensaje para pedir ayuda. No incluye tu clave.',
    manual: 'No se pudo copiar solo: el texto está seleccionado, pulsa Ctrl+C para copiarlo.',
  },
};

export type Catalogue = typeof es;

const en: Catalogue = {
  appName: 'ZELQ TV INSTALL',
  tagline: 'Install ZELQ IPTV Player on your LG or Samsung TV in a few steps',
  steps: ['Your TV', 'Prepare the TV', 'Connect', 'Install'],
  selfUpdate: {
    checking: 'Checking for updates…',
    updating: 'Updating ZELQ TV INSTALL to version {v}…',
    wait: "Don't close the program. It will reopen by itself when done.",
    slow: 'The download is taking a while. You can go on with the current version and update next time.',
    goOn: 'Continue without updating',
  },
  back: 'Back',
  next: 'Next',
  lang: 'Español',
  brand: {
    title: 'Which TV do you have?',
    sub: 'Pick the brand so we show you the right steps.',
    lg: 'LG',
    lgSub: 'webOS · Ready to install',
    samsung: 'Samsung',
    samsungSub: 'Tizen · Ready to install',
  },
  prepare: {
    title: 'Prepare your LG TV (first time only)',
    intro: 'Follow these steps with your TV remote. It takes about 5 minutes.',
    items: [
      {
        t: 'Get the “Developer Mode” app',
        d: 'On your TV open the “LG Content Store”, search for “Developer Mode” and install it. It is free.',
      },
      {
        t: 'Sign in',
        d: [
          'Open “Developer Mode” and sign in with your LG Developer account (free, create it at ',
          LG_DEVELOPER_SITE,
          ' from your phone or PC).',
        ],
      },
      {
        t: 'Turn on both options',
        d: 'Set “Dev Mode Status” to ON and “Key Server” to ON. The TV will restart by itself.',
      },
      {
        t: 'Write down the IP and the key',
        d: 'When the TV is back on, open “Developer Mode” again. You will see the TV “IP” (e.g. 192.168.1.25) and the “Passphrase” (a 6 letter or number key).',
      },
      {
        t: 'Same network, TV on',
        d: 'Your PC and TV must be on the same Wi-Fi or network. Keep the TV on while installing. If many hours pass, open Developer Mode and press “Extend” so it does not turn off.',
      },
    ],
    start: 'I did this, continue',
  },
  connect: {
    title: 'Your TV details',
    ip: 'TV IP address',
    ipHint: 'Example: 192.168.1.25',
    pass: 'Key (Passphrase)',
    passHint: '6 letters or numbers shown by Developer Mode',
    remembered: 'We remembered the last TV you used.',
    help: 'Can’t find these details? Go back to step 1.',
  },
  install: {
    title: 'Install ZELQ IPTV Player',
    button: 'Install / Update',
    checkUpdate: 'Check for updates',
    installedNow: 'Installed version: {v}',
    none: 'Not installed from this PC yet',
    latestIs: 'Latest version available: {v}',
    updateAvailable: 'A new version is available! Press “Install / Update”.',
    upToDate: 'You already have the latest version.',
    offline: 'Could not reach the server. The copy included in this program will be used.',
    working: 'Do not turn off the TV or close this window…',
    download: {
      label: 'Download',
      percent: '{n}%',
      received: '{n} MB downloaded',
    },
    stages: {
      Downloading: 'Downloading the latest version',
      Validating: 'Checking your details',
      Authorizing: 'Connecting to the TV',
      Installing: 'Installing the app',
      Launching: 'Opening the app',
      Completed: 'Done',
    },
    done: 'Done! ZELQ IPTV Player is on your TV and opened automatically.',
    doneVersion: 'Version {v}',
    shippedVersion: 'bundled',
    again: 'Install on another TV',
  },
  errors: {
    E_BAD_IP: 'The IP is not valid. It should look like 192.168.1.25 (shown by Developer Mode).',
    E_BAD_PASSPHRASE: 'The key must be exactly 6 letters or numbers, as shown by Developer Mode.',
    E_CONNECT:
      'Could not connect to the TV. Check it is on, on the same network as your PC, and that “Dev Mode Status” and “Key Server” are ON.',
    E_PASSPHRASE:
      'The TV did not accept the key. Check the “Passphrase” in Developer Mode again (it can change) and retype it.',
    E_INSTALL: 'The app could not be installed. Restart the TV, open Developer Mode and try again.',
    E_LAUNCH:
      'It was installed but could not open by itself. Find “ZELQ IPTV Player” in your TV apps.',
    E_PAYLOAD: 'No internet and the included copy is damaged. Connect to the internet and try again.',
    E_FEED: 'The server update failed the security check. Try again later.',
    E_WORKSPACE: 'Could not prepare a temporary folder on your PC.',
    other: 'An unexpected error occurred. Please try again.',
    E_S_NOTV:
      'No Samsung TV answers at that IP. Check it is on, on the same network as your PC and with «Developer mode» ON (after restarting). If Windows shows a firewall prompt (network access), press «Allow access»; the install cannot continue without it.',
    E_S_LOGIN:
      'The Samsung sign-in was not completed. Try again and finish signing in on the browser.',
    E_S_CERT:
      'The TV rejected the certificate. Try again; if it persists, power-cycle the TV and repeat the «Developer mode» step.',
    E_S_INSTALL:
      'The app could not be installed. Restart the TV, confirm «Developer mode» is still ON and try again.',
    E_RUNTIME: 'The bundled installer program could not run. Check your antivirus and reopen this app.',
  },
  sam: {
    tagline: 'Install ZELQ IPTV Player on your Samsung TV in a few steps',
    prepare: {
      title: 'Prepare your Samsung TV (first time only)',
      intro: 'Follow these steps with your TV remote. It takes about 5 minutes.',
      items: [
        {
          t: 'Open «Apps» and type ' + SAMSUNG_DEV_MODE_CODE,
          d:
            'In your TV menu go to «Apps» and type ' +
            spacedCode +
            ' with the remote. If your remote has no number keys, press the «123» button or use the free «SmartThings» phone app (virtual remote).',
        },
        {
          t: 'Turn on «Developer mode»',
          d: "Set «Developer mode» to ON. In «Host PC IP» type this computer's IP (shown below) and press OK. Then restart the TV.",
        },
        {
          t: 'Same network, TV on',
          d: 'Your PC and TV must be on the same Wi-Fi or network. Keep the TV on while installing.',
        },
        {
          t: 'Free Samsung account',
          d: [
            'When installing, your browser opens once so you can sign in with a Samsung account (free at ',
            SAMSUNG_ACCOUNT_SITE,
            '). It only authorizes your TV; your password is not stored.',
          ],
        },
      ],
      start: 'I did this, continue',
      pcIp: "This computer's IP (for «Host PC IP»):",
      pcIpWait: "Looking up this computer's IP…",
      pcIpFail:
        "We couldn't read this computer's IP. Type «ipconfig» in the Windows start menu and look for «IPv4 Address».",
    },
    connect: {
      title: 'Your Samsung TV',
      search: 'Find my TV',
      searching: 'Looking for Samsung TVs on your network…',
      found: 'TVs found (tap yours):',
      foundNone: 'No TV found. Check it is on with Developer mode enabled, or type its IP below.',
      notReady: 'Developer mode off',
      blocked: "Your PC's firewall blocked the search. Allow this app or type the TV's IP by hand.",
      ip: 'TV IP address',
      ipHint: 'Example: 192.168.1.25 (on the TV: Settings → Network → Network status)',
      help: 'Need help preparing the TV? Go back to step 1.',
    },
    install: {
      button: 'Install',
      firstTime:
        'The first time, your browser opens so you can sign in to Samsung. Do it and come back to this window.',
      loginNow: 'Sign in with your Samsung account in the browser that opened. When done, come back here.',
      stages: {
        Validating: 'Checking your details',
        Login: 'Signing in to Samsung',
        Authorizing: 'Authorizing your TV',
        Installing: 'Installing the app',
        Launching: 'Opening the app',
        Completed: 'Done',
      },
      firewall:
        'If Windows shows a firewall prompt (network access), press «Allow access»; the install cannot continue without it.',
    },
  },

  devmode: {
    why: 'LG removes apps installed through Developer Mode when the Developer Mode session ends.',
    renewed: 'This install renewed the session today.',
    failed: 'This time the session could not be renewed: open Developer Mode on the TV and press “Extend”.',
    keep: 'To keep the app, run this installer again every few weeks, or press “Extend” in Developer Mode on the TV. Developer Mode shows how much time the session has left.',
    reminder: {
      title: 'Renew Developer Mode on your LG TV',
      lastRenewed:
        'The Developer Mode session of your LG TV ({ip}) was last renewed on {date}. LG removes the app when the session ends.',
      never:
        'The Developer Mode session of your LG TV ({ip}) has never been renewed from this PC. LG removes the app when the session ends.',
      lastFailed: 'The last try, on {date}, did not work.',
      renewNow: 'Renew now',
      notNow: 'Not now',
      ask: 'Turn on the TV, open Developer Mode and type the key (Passphrase) it shows.',
      pass: 'Key (Passphrase) to renew',
      renew: 'Renew',
      cancel: 'Cancel',
      renewing: 'Renewing the session… keep the TV on.',
      renewed: 'Done: the Developer Mode session was renewed today.',
      close: 'Close',
    },
    errors: {
      E_LAUNCH: 'The TV did not accept the renewal. Open Developer Mode on the TV and press “Extend”.',
    },
  },
  check: {
    button: 'Check the TV',
    running: 'Checking the TV…',
    title: 'What we found on the TV:',
    allPassed: 'The TV is ready. If something still fails, restart it and try again.',
    someUnknown: 'Not everything could be checked. Check the TV again in a moment.',
    otherFailed: 'Something is wrong on the TV. Restart it and try again.',
    lg: {
      tv_reachable: {
        passed: 'The TV answers at {ip}.',
        failed:
          'The TV does not answer at {ip}. Turn it on (wake it with the remote if it is asleep), and check it is on the same network as your PC and that the IP is the one Developer Mode shows.',
      },
      developer_mode: {
        passed: 'Developer Mode is on.',
        failed:
          'Developer Mode is off. Open Developer Mode on the TV and set “Dev Mode Status” to ON; if it is already ON, turn the TV off and on again.',
      },
      key_server: {
        passed: '“Key Server” is on.',
        failed: '“Key Server” is off. Open Developer Mode on the TV and set “Key Server” to ON.',
      },
    },
    samsung: {
      tv_reachable: {
        passed: 'The Samsung TV answers at {ip}.',
        failed:
          'The TV does not answer at {ip}. Turn it on, and check it is on the same network as your PC and that the IP is right (on the TV: Settings → Network → Network status).',
      },
      developer_mode: {
        passed: '«Developer mode» is on.',
        failed:
          '«Developer mode» is off. On the TV open «Apps», type ' +
          SAMSUNG_DEV_MODE_CODE +
          ", set «Developer mode» to ON, enter this computer's IP in «Host PC IP», press OK and restart the TV.",
      },
      developer_ip: {
        passed: '«Developer mode» points at this computer.',
        failed: "The TV's «Developer mode» points at another computer ({tv}), not at this one.",
      },
      debug_port: {
        passed: "The TV's install port (26101) is open.",
        failed:
          "The TV's install port (26101) is closed. Unplug the TV from the power, wait 30 seconds and plug it back in.",
      },
    },
    developerIpNone: "The TV's «Developer mode» does not point at this computer.",
    developerIpHow:
      'On the TV open «Apps», type ' +
      SAMSUNG_DEV_MODE_CODE +
      ", enter {pc} (this computer's IP) in «Host PC IP», press OK and restart the TV.",
    developerIpHowNoPc:
      'On the TV open «Apps», type ' +
      SAMSUNG_DEV_MODE_CODE +
      ", enter this computer's IP in «Host PC IP», press OK and restart the TV.",
  },
  details: {
    copy: 'Copy details',
    label: 'Details for support',
    copied: 'Copied. Paste it into your message when you ask for help. It does not include your key.',
    manual: 'Could not copy by itself: the text is selected, press Ctrl+C to copy it.',
  },
};

export const catalogue: Record<Lang, Catalogue> = { es, en };

// The message of a failure code (exact match), or the fallback.
export function messageFor(texts: Catalogue, code: string): string {
  return Object.prototype.hasOwnProperty.call(texts.errors, code) ? texts.errors[code] : texts.errors.other;
}

// `text` with each "{name}" replaced by `values[name]`, taken literally.
export function fill(text: string, values: Record<string, string>): string {
  return text.replace(/\{(\w+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? values[name] : whole,
  );
}

// `text` with its "{v}" replaced by `version`.
export function fillVersion(text: string, version: string): string {
  return text.replace('{v}', () => version);
}

// How far a download is, in the page's language: "NN %", or the megabytes received (one decimal)
// when the host announced no length.
export function downloadText(texts: Catalogue, language: Lang, shown: DownloadShown): string {
  if (shown.percent !== null) return texts.install.download.percent.replace('{n}', String(shown.percent));
  const megabytes = new Intl.NumberFormat(language, { minimumFractionDigits: 1, maximumFractionDigits: 1 }).format(
    Math.floor(shown.received / 100_000) / 10,
  );
  return texts.install.download.received.replace('{n}', megabytes);
}

// A version as the page shows it: the shipped package's in the page's language, others as they are.
export function versionText(texts: Catalogue, version: string): string {
  return version === SHIPPED_VERSION ? texts.install.shippedVersion : version;
}

// "es" when the preferred language tag begins with "es" (any letter case), else "en".
export function languageFor(tag: string | undefined | null): Lang {
  return (tag ?? '').toLowerCase().startsWith('es') ? 'es' : 'en';
}

export function preferredLanguage(): Lang {
  return languageFor(typeof navigator === 'undefined' ? '' : navigator.language);
}
