@echo off
rem Drop a text on this file: kanjistudy.exe, beside it, writes the page and
rem the cards of the kanji of the text that known.txt, also beside it, lacks.
rem Keep the kanji you know in known.txt, in any encoding kanjistudy reads.
if "%~1"=="" (
    echo Drop a text file on kanjistudy-known.bat to make its page of new kanji.
    pause
    exit /b 1
)
rem A window of its own, in which kanjistudy opens the page and waits for a key.
start "kanjistudy" "%~dp0kanjistudy.exe" "%~1" "%~dp0known.txt"
