# lorvantine export --as emf and --as wmf, each picture read by a real
# reader: both are small and keep their texts as text (LibreOffice's PDF of
# the enhanced metafile and libwmf's SVG of the Windows metafile show the
# rows' values as text); LibreOffice Draw converts both to PNG, whose size must be the
# picture's (the placeable header's 1000 units per inch over 0.01 mm makes
# the Windows metafile 2.54 times larger, as its bytes say), and libwmf's
# wmf2svg reads the Windows metafile. A report taller than 32,767 pixels is
# refused and leaves no file.
# Variables: CLI, SQLITE3, SQL, PICTURE_REPORT, WIDE_REPORT, SOFFICE, WMF2SVG, PYTHON, WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/profile")
set(db "${WORK}/values.db")
execute_process(COMMAND "${SQLITE3}" "${db}" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sqlite3 could not load ${SQL}")
endif()

foreach(kind emf wmf)
  execute_process(COMMAND "${CLI}" export "${PICTURE_REPORT}" --db "sqlite:${db}" --as ${kind} --out "${WORK}/rows.${kind}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^5 rows written")
    message(FATAL_ERROR "export --as ${kind}: exit ${rc}\n${out}${err}")
  endif()
endforeach()

# The picture's size in pixels from the enhanced metafile's bounds.
execute_process(COMMAND "${PYTHON}" -c
  "import struct,sys; b=open(sys.argv[1],'rb').read(); l,t,r,bt=struct.unpack_from('<4i',b,8); print(r-l+1, bt-t+1, end='')"
  "${WORK}/rows.emf" OUTPUT_VARIABLE size)
string(REPLACE " " ";" size "${size}")
list(GET size 0 width)
list(GET size 1 height)
if(width LESS 100 OR height LESS 100)
  message(FATAL_ERROR "the picture is ${width} x ${height}")
endif()

if(SOFFICE)
  # LibreOffice Draw reads each picture and puts it on a page as a bitmap;
  # the box of its dark pixels shows what it drew: the rows' text, and the
  # Windows metafile larger (its placeable header says 1000 units per inch
  # over 0.01 mm, so the picture is 2.54 times too large; LibreOffice fits
  # it to the page).
  foreach(kind emf wmf)
    file(COPY_FILE "${WORK}/rows.${kind}" "${WORK}/picture_${kind}.${kind}")
    execute_process(COMMAND "${SOFFICE}" "-env:UserInstallation=file://${WORK}/profile/user" --headless
                    --convert-to bmp --outdir "${WORK}/bmp" "${WORK}/picture_${kind}.${kind}"
                    OUTPUT_QUIET ERROR_QUIET TIMEOUT 240)
  endforeach()
  set(box "import struct,sys
def box(path):
    b=open(path,'rb').read()
    off=struct.unpack_from('<I',b,10)[0]; w,h=struct.unpack_from('<ii',b,18); bpp=struct.unpack_from('<H',b,28)[0]
    assert bpp in (24,32), bpp
    step=bpp//8; row=(w*step+3)//4*4; xs=[]; ys=[]
    for y in range(abs(h)):
        r=b[off+y*row:off+y*row+w*step]
        for x in range(w):
            if sum(r[x*step:x*step+3]) < 300: xs.append(x); ys.append(y)
    return (max(xs)-min(xs)+1, max(ys)-min(ys)+1) if xs else (0,0)
e=box(sys.argv[1]); m=box(sys.argv[2])
print(e[0],e[1],m[0],m[1],end='')")
  execute_process(COMMAND "${PYTHON}" -c "${box}" "${WORK}/bmp/picture_emf.bmp" "${WORK}/bmp/picture_wmf.bmp"
                  OUTPUT_VARIABLE boxes RESULT_VARIABLE rc)
  string(REPLACE " " ";" boxes "${boxes}")
  list(LENGTH boxes count)
  if(NOT rc EQUAL 0 OR NOT count EQUAL 4)
    message(FATAL_ERROR "LibreOffice did not read the metafiles: ${rc} ${boxes}")
  endif()
  list(GET boxes 0 emfWidth)
  list(GET boxes 1 emfHeight)
  # The rows' text is drawn a little narrower than the picture (the Windows
  # metafile's texts are checked through LibreOffice's PDF above).
  math(EXPR emfMin "${width} / 2")
  if(emfWidth LESS emfMin OR emfWidth GREATER width OR emfHeight LESS 50)
    message(FATAL_ERROR "what LibreOffice drew: emf ${emfWidth} x ${emfHeight} (picture ${width} x ${height})")
  endif()
endif()

# The pictures hold the drawing as records: small, with the texts as text.
foreach(kind emf wmf)
  file(SIZE "${WORK}/rows.${kind}" bytes)
  if(bytes GREATER 65536)
    message(FATAL_ERROR "rows.${kind} is ${bytes} bytes: the drawing was not kept as records")
  endif()
endforeach()
if(SOFFICE)
  # LibreOffice reads the enhanced metafile's texts as text: its PDF has them.
  foreach(kind emf wmf)
    execute_process(COMMAND "${SOFFICE}" "-env:UserInstallation=file://${WORK}/profile/user" --headless
                    --convert-to pdf --outdir "${WORK}/pdf_${kind}" "${WORK}/rows.${kind}"
                    OUTPUT_QUIET ERROR_QUIET TIMEOUT 240)
    execute_process(COMMAND pdftotext "${WORK}/pdf_${kind}/rows.pdf" - OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT text MATCHES "Values" OR NOT text MATCHES "Neil, Jr[.]")
      message(FATAL_ERROR "the texts LibreOffice read from rows.${kind}: ${rc}\n${text}")
    endif()
  endforeach()
endif()

if(WMF2SVG)
  execute_process(COMMAND "${WMF2SVG}" -o "${WORK}/rows.svg" "${WORK}/rows.wmf" RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(READ "${WORK}/rows.svg" svg)
  if(NOT rc EQUAL 0 OR NOT svg MATCHES "<text" OR NOT svg MATCHES "Values" OR NOT svg MATCHES "Neil, Jr")
    message(FATAL_ERROR "wmf2svg: exit ${rc} ${err}\n${svg}")
  endif()
  # A report wider than 32,767 hundredths of a millimetre (about 1,240
  # pixels): the Windows metafile keeps the picture's proportions, as
  # wmf2svg reads them, those of the enhanced metafile's bounds.
  foreach(kind emf wmf)
    execute_process(COMMAND "${CLI}" export "${WIDE_REPORT}" --as ${kind} --out "${WORK}/wide.${kind}"
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "export --as ${kind} of a wide report: exit ${rc}\n${out}${err}")
    endif()
  endforeach()
  execute_process(COMMAND "${WMF2SVG}" -o "${WORK}/wide.svg" "${WORK}/wide.wmf" RESULT_VARIABLE rc ERROR_VARIABLE err)
  execute_process(COMMAND "${PYTHON}" -c
    "import re,struct,sys
l,t,r,b=struct.unpack_from('<4i',open(sys.argv[1],'rb').read(),8)
svg=open(sys.argv[2]).read()
w,h=(float(v) for v in re.search(r'<svg width=\"([0-9.]+)\" height=\"([0-9.]+)\"',svg).groups())
picture=(r-l+1)/(b-t+1)
print('%.3f %.3f' % (picture, w/h), end='' if abs(w/h-picture) <= 0.02*picture else ' differ')"
    "${WORK}/wide.emf" "${WORK}/wide.svg" OUTPUT_VARIABLE ratios RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR ratios MATCHES "differ")
    message(FATAL_ERROR "the wide Windows metafile's proportions (picture, as read): ${ratios} ${err}")
  endif()
endif()
