/*
 * Fills the text table inherited from LanguageTable with English wording as soon as an object is
 * constructed. Each entry pairs a key with the words for it, from video and scene failures through
 * quality names to the stages of an update. The class adds no lookup of its own, so its whole
 * effect is the content of texts.
 */
#include "app/EnglishLanguageProvider.h"
namespace KivUtils::Common {
EnglishLanguageProvider::EnglishLanguageProvider() {
  // The assignment replaces whatever texts held before. Keys must stay letter for letter as they
  // are, since code asking for the old spelling would not find a key respelled only here. The {0}
  // in UPDATE_NO_DISK_SPACE_ERROR marks the place of the drive's name and has to survive
  // rewording. UPDATE_ETA and UPDATE_ERROR end in a space because something is meant to follow:
  // UPDATE_ETA joined with UPDATE_ETA_CALCULATING reads "Time remaining: calculating...".
  texts = {
      {"NO_SPACE", "Not enough free storage space, they will not work. Please restart the app to try again."},
      {"VIDEO_ERROR", "An error occurred while downloading the videos, they will not work. Please restart the app to try again."},
      {"VIDEO_COULD_NOT_VERIFY", "Could not connect to the internet to download the videos, they will be unavailable. Please restart the app to try again."},
      {"SCENE_LOAD_FAILED", "This part of the app could not be opened. If it happens again, please reinstall the app."},
      {"MENU_LOAD_FAILED", "The app could not open its menu and will close. Please reinstall the app."},
      {"VIDEO_CEHCK_NOT_RUN", "Please restart the app to start downloading the videos."},
      {"MOBILE_VIDEO_PLAYBACK_MODE_STREAMING_ASSETS", "from memory"},
      {"MOBILE_VIDEO_PLAYBACK_MODE_FILE", "from file"},
      {"QUALITY_LOW", "Low"},
      {"QUALITY_MEDIUM", "Medium"},
      {"QUALITY_HIGH", "High"},
      {"VIDEO_DOWNLOAD_CHECK", "Verifying files..."},
      {"VIDEO_DOWNLOADING", "Downloading files..."},
      {"UPDATE_ERROR_TITLE", "Error"},
      {"UPDATE_ERROR_SERVERS_VERSION", "Error while checking for updates. Please try again."},
      {"UPDATE_SPACE_DETECTION_ERROR", "An error occurred while checking available disk space. Please try again."},
      {"UPDATE_NO_DISK_SPACE_ERROR", "There is not enough space on drive \"{0}\" to download the update. Please free up space and try again."},
      {"UPDATE_DOWNLOAD_FOLDER_ERROR", "Error accessing the downloads folder. Please try again."},
      {"UPDATE_QUESTION_TITLE", "Update"},
      {"UPDATE_COMPLETE_TITLE", "ATTENTION!"},
      {"UPDATE_QUESTION_NEW_VERSION_EXISTS", "An update is available for this application."},
      {"UPDATE_QUESTION_DOWNLOAD_NOW", "Would you like to download it now?"},
      {"UPDATE_QUESTION_IGNORE_FOR_7_DAYS", "Ignore this update for 7 days"},
      {"UPDATE_AUTO_FAILED_TITLE", "Automatic Update Error"},
      {"UPDATE_AUTO_FAILED_MESSAGE", "Automatic update failed. Would you like to open the product page to download it manually? (After downloading, you will need to close this application and run the downloaded file!)"},
      {"UPDATE_DOWNLOAD_ERROR", "An unknown error occurred while downloading the update. Please try again."},
      {"UPDATE_DOWNLOADING", "Downloading update..."},
      {"UPDATE_ETA", "Time remaining: "},
      {"UPDATE_ETA_CALCULATING", "calculating..."},
      {"UPDATE_ERROR", "Received error: "},
      {"UPDATE_USER_CANCELLING", "The download was canceled by the user."},
      {"UPDATE_DOWNLOAD_COMPLETE", "The KIV application will close and shortly the update installation will start. If the update does not start, please launch it manually! It can be found in the Downloads folder. \nPLEASE DO NOT RESTART THE APPLICATION BEFORE INSTALLING THE UPDATE! THIS MAY CAUSE THE UPDATE TO FAIL OR THE APPLICATION TO MALFUNCTION."},
  };
}

}  // namespace KivUtils::Common
