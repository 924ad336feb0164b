@echo off
rem Apre il calcolatore in una finestra di console tutta sua, che il
rem programma porta da se' a 80 colonne per 43 righe. Windows Terminal non
rem lascia cambiare le misure della finestra a un programma: li' il
rem calcolatore si apre in una finestra nuova di quella misura.
if defined WT_SESSION (
  wt.exe -w new --size 80,43 "%~dp0velmorantis.exe"
) else (
  start "velmorantis" "%~dp0velmorantis.exe"
)
