@echo off
rem Serves this folder on http://127.0.0.1:8080/ and opens the page in the
rem browser: opened straight from the disk, the browser refuses the page its
rem files. Needs Python 3 (python.org). Closing this window stops it.
cd /d "%~dp0"
set url=http://127.0.0.1:8080/
set python=
where py >nul 2>nul && set python=py -3
if not defined python where python >nul 2>nul && set python=python
if not defined python (
  echo serve.bat needs Python 3 to serve the page: https://www.python.org/downloads/
  pause
  exit /b 1
)
echo Serving the show on %url% (close this window to stop)
start "" %url%
%python% -m http.server 8080 --bind 127.0.0.1
