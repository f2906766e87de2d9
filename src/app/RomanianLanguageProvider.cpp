/*
 * Fills the inherited table with the Romanian wording of the application's messages, keyed by
 * fixed names. The whole work is done in the constructor, so an object is ready for use as soon as
 * it exists. The entries cover failed scene and menu loads, animation downloads, playback modes,
 * quality levels and the steps of an update, from the question to the closing notice.
 */
#include "app/RomanianLanguageProvider.h"
namespace KivUtils::Common {
// The table belongs to the base class, which is constructed before this body runs, so it can be
// assigned here.
RomanianLanguageProvider::RomanianLanguageProvider() {
  // The assignment replaces the table's content as a whole. Keys are plain strings that the
  // compiler does not check: one changed here alone no longer matches code that asks for the
  // former spelling, so keep them letter for letter. The same care goes for the details inside the
  // texts: {0} is a slot standing where the disk is named, the trailing space of "Timp ramas: "
  // and "Eroarea primita: " separates them from what follows, and \n starts a new line. The
  // letters with diacritics need the file to keep its encoding when it is saved.
  texts = {
      {"NO_SPACE", "Nu ați avut destul spațiu pentru a descărca animațiile, acestea vor fi indisponibile. Vă rugăm să reporniți aplicația pentru a reîncerca."},
      {"VIDEO_ERROR", "S-a produs o eroare la descărcarea animațiilor, acestea vor fi indisponibile. Vă rugăm să reporniți aplicația pentru a reîncerca."},
      {"VIDEO_COULD_NOT_VERIFY", "Nu aveți conexiune la internet pentru a descărca animațiile, acestea vor fi indisponibile. Vă rugăm să reporniți aplicația pentru a reîncerca."},
      {"SCENE_LOAD_FAILED", "Această parte a aplicației nu a putut fi deschisă. Dacă se repetă, vă rugăm să reinstalați aplicația."},
      {"MENU_LOAD_FAILED", "Aplicația nu și-a putut deschide meniul și se va închide. Vă rugăm să reinstalați aplicația."},
      {"VIDEO_CEHCK_NOT_RUN", "Vă rugăm să reporniți aplicația pentru a descărca animațiile."},
      {"MOBILE_VIDEO_PLAYBACK_MODE_STREAMING_ASSETS", "din memorie"},
      {"MOBILE_VIDEO_PLAYBACK_MODE_FILE", "din fișier"},
      {"QUALITY_LOW", "Scăzută"},
      {"QUALITY_MEDIUM", "Medie"},
      {"QUALITY_HIGH", "Înaltă"},
      {"VIDEO_DOWNLOAD_CHECK", "Se verifică fișierele..."},
      {"VIDEO_DOWNLOADING", "Se descarcă animațiile..."},
      {"UPDATE_ERROR_TITLE", "Eroare"},
      {"UPDATE_ERROR_SERVERS_VERSION", "Eroare la interogarea ultimei versiuni."},
      {"UPDATE_SPACE_DETECTION_ERROR", "Eroare la interogarea spatiului disponibil pe disc."},
      {"UPDATE_NO_DISK_SPACE_ERROR", "Nu aveti suficient spatiu pe disc-ul \"{0}\" pentru a descarca actualizarea. Va rugam sa eliberati spatiu si sa incercati din nou!"},
      {"UPDATE_DOWNLOAD_FOLDER_ERROR", "Eroare la accesarea folderului de descarcari."},
      {"UPDATE_QUESTION_TITLE", "Actualizare"},
      {"UPDATE_COMPLETE_TITLE", "ATENTIE!"},
      {"UPDATE_QUESTION_NEW_VERSION_EXISTS", "Este disponibila o actualizare pentru aceasta aplicatie."},
      {"UPDATE_QUESTION_DOWNLOAD_NOW", "Doriti sa o descarcati acum?"},
      {"UPDATE_QUESTION_IGNORE_FOR_7_DAYS", "Ignora actualizarea pentru 7 zile."},
      {"UPDATE_AUTO_FAILED_TITLE", "Eroare la actualizarea automata"},
      {"UPDATE_AUTO_FAILED_MESSAGE", "Actualizarea automata a esuat. Doriti sa deschideti pagina produsului sa descarcati manual? (Dupa descarcare va fi necesar sa inchideti aceasta aplicatie si sa rulati fisierul descarcat.)"},
      {"UPDATE_DOWNLOAD_ERROR", "Descarcarea actualizarii a esuat."},
      {"UPDATE_DOWNLOADING", "Se descarca actualizarea..."},
      {"UPDATE_ETA", "Timp ramas: "},
      {"UPDATE_ETA_CALCULATING", "se calculeaza..."},
      {"UPDATE_ERROR", "Eroarea primita: "},
      {"UPDATE_USER_CANCELLING", "Descarcarea a fost anulata de utilizator."},
      {"UPDATE_DOWNLOAD_COMPLETE", "Aplicatia KIV se va inchide si in scurt timp va porni instalarea actualizarii. Daca actualizarea nu porneste, va rugam sa o porniti manual! Aceasta se gaseste in folderul Downloads (directorul Descarcari). \nVA RUGAM SA NU REPORNITI APLICATIA INAINTE DE A INSTALA ACTUALIZAREA! ACEST LUCRU POATE DUCE LA ESUAREA ACTUALIZARII SAU LA NEFUNCTIONAREA APLICATIEI."},
  };
}

}  // namespace KivUtils::Common
