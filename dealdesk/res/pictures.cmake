# The pictures of dealdesk.dll, made at build time by dm_artwork (tools/artwork)
# in the folder dealdesk/res. Include this file from any folder, in any order:
#
#   DM_DEALDESK_PICTURES_DIR      where the BMP files are written
#   DM_DEALDESK_PICTURE_NAMES     the stored (upper-case) names, cards first in card-value order
#   DM_DEALDESK_PICTURE_FILES     the BMP files, parallel to the names
#   DM_DEALDESK_PICTURE_BITMAPS   NAME=file pairs for dm_add_resources(... BITMAPS ...)
#   DM_DEALDESK_PICTURES_TARGET   the target that writes them, for DEPENDS
set(DM_DEALDESK_PICTURES_DIR ${CMAKE_BINARY_DIR}/dealdesk/res/pictures)
set(DM_DEALDESK_PICTURES_TARGET dm_dealdesk_pictures)
set(DM_DEALDESK_PICTURE_NAMES)
foreach(suit SPADES HEARTS CLUBS DIAMONDS)
  foreach(rank ACE 2 3 4 5 6 7 8 9 10 JACK QUEEN KING)
    list(APPEND DM_DEALDESK_PICTURE_NAMES CD${rank}OF${suit})
  endforeach()
endforeach()
list(APPEND DM_DEALDESK_PICTURE_NAMES CDJOKER)
foreach(n RANGE 1 9)
  list(APPEND DM_DEALDESK_PICTURE_NAMES CDCARDBACK${n})
endforeach()
list(APPEND DM_DEALDESK_PICTURE_NAMES BTNABOUT BTNSOUND BTNEXIT DMICON MBWARNING MBINFORMATION MBERROR)

set(DM_DEALDESK_PICTURE_FILES)
set(DM_DEALDESK_PICTURE_BITMAPS)
foreach(name IN LISTS DM_DEALDESK_PICTURE_NAMES)
  list(APPEND DM_DEALDESK_PICTURE_FILES ${DM_DEALDESK_PICTURES_DIR}/${name}.bmp)
  list(APPEND DM_DEALDESK_PICTURE_BITMAPS ${name}=${DM_DEALDESK_PICTURES_DIR}/${name}.bmp)
endforeach()
