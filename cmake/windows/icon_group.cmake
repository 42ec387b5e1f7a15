# Writes the resource script of the icon group 32512 from PNG images of
# the logo: each image an icon resource of its own (stored as PNG), and the
# group's directory written out word by word, since a resource script has
# no other way to hold binary data.
#   cmake -DOUTPUT=icon_group.rc -DSIZES="16;24;..." -DIMAGE_DIR=dir -P icon_group.cmake
# IMAGE_DIR holds logo-<size>.png for each size.
list(LENGTH SIZES count)
set(icons "")
set(group "32512 14\nBEGIN\n  0, 1, ${count}")
set(id 1)
foreach(size ${SIZES})
  set(image ${IMAGE_DIR}/logo-${size}.png)
  file(SIZE ${image} bytes)
  string(APPEND icons "${id} 3 \"${image}\"\n")
  # A 256-pixel side is written as 0 in the directory's byte.
  set(side ${size})
  if(side EQUAL 256)
    set(side 0)
  endif()
  math(EXPR sides "${side} + ${side} * 256")
  # width|height, colours|reserved, planes, bits, size (a double word), id
  string(APPEND group ",\n  ${sides}, 0, 1, 32, ${bytes}L, ${id}")
  math(EXPR id "${id} + 1")
endforeach()
string(APPEND group "\nEND\n")
file(WRITE ${OUTPUT} "${icons}\n${group}")
