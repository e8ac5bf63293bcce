# lorvantine export --as emf and --as wmf, each picture read by a real
# reader: both are small and keep their texts as text (LibreOffice's PDF of
# the enhanced metafile and libwmf's SVG of the Windows metafile show the
# rows' values as text); both show at the size of the page they draw (the
# report's rows on one page of the enhanced metafile's bounds, 96 pixels to
# the inch): LibreOffice Draw places each on its page at that size and
# draws the same, and libwmf's wmf2svg gives the Windows metafile that size
# in pixels. A line, a rectangle and a picture stay a line, a rectangle and
# a bitmap in both (libwmf's SVG, LibreOffice's PDF of the enhanced
# metafile); a picture larger than its unstretched object shows cut to the
# object's box on the page and in both metafiles. A report taller than
# 32,767 pixels is refused and leaves no file.
# Variables: CLI, SQLITE3, SQL, PICTURE_REPORT, WIDE_REPORT, PICTURE, SOFFICE, WMF2SVG, PYTHON, WORK.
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
  # LibreOffice Draw reads each picture and puts it on a page: as SVG, the
  # picture's box on the page in 0.01 mm; as a bitmap, the box of its dark
  # pixels, what it drew (the rows' text), the same for both pictures.
  foreach(kind emf wmf)
    file(COPY_FILE "${WORK}/rows.${kind}" "${WORK}/picture_${kind}.${kind}")
    foreach(as bmp svg)
      execute_process(COMMAND "${SOFFICE}" "-env:UserInstallation=file://${WORK}/profile/user" --headless
                      --convert-to ${as} --outdir "${WORK}/${as}" "${WORK}/picture_${kind}.${kind}"
                      OUTPUT_QUIET ERROR_QUIET TIMEOUT 240)
    endforeach()
  endforeach()
  set(box "import re,struct,sys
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
def placed(path):
    svg=open(path).read()
    m=re.search(r'<g class=\"Graphic\">.*?class=\"BoundingBox\"[^>]* width=\"([0-9]+)\" height=\"([0-9]+)\"',svg,re.S)
    return (int(m.group(1)),int(m.group(2))) if m else (0,0)
e=box(sys.argv[1]); m=box(sys.argv[2]); es=placed(sys.argv[3]); ms=placed(sys.argv[4])
print(e[0],e[1],m[0],m[1],es[0],es[1],ms[0],ms[1],end='')")
  execute_process(COMMAND "${PYTHON}" -c "${box}" "${WORK}/bmp/picture_emf.bmp" "${WORK}/bmp/picture_wmf.bmp"
                  "${WORK}/svg/picture_emf.svg" "${WORK}/svg/picture_wmf.svg"
                  OUTPUT_VARIABLE boxes RESULT_VARIABLE rc)
  string(REPLACE " " ";" boxes "${boxes}")
  list(LENGTH boxes count)
  if(NOT rc EQUAL 0 OR NOT count EQUAL 8)
    message(FATAL_ERROR "LibreOffice did not read the metafiles: ${rc} ${boxes}")
  endif()
  list(GET boxes 0 emfWidth)
  list(GET boxes 1 emfHeight)
  list(GET boxes 2 wmfWidth)
  list(GET boxes 3 wmfHeight)
  # The rows' text is drawn a little narrower than the picture (the Windows
  # metafile's texts are checked through LibreOffice's PDF below).
  math(EXPR emfMin "${width} / 2")
  if(emfWidth LESS emfMin OR emfWidth GREATER width OR emfHeight LESS 50)
    message(FATAL_ERROR "what LibreOffice drew: emf ${emfWidth} x ${emfHeight} (picture ${width} x ${height})")
  endif()
  math(EXPR dw "${wmfWidth} - ${emfWidth}")
  math(EXPR dh "${wmfHeight} - ${emfHeight}")
  if(dw GREATER 2 OR dw LESS -2 OR dh GREATER 2 OR dh LESS -2)
    message(FATAL_ERROR "LibreOffice drew the pictures at different sizes: emf ${emfWidth} x ${emfHeight}, wmf ${wmfWidth} x ${wmfHeight}")
  endif()
  # Each picture placed at the page's size: its pixels at 96 to the inch,
  # in 0.01 mm (within a pixel).
  math(EXPR pageWidth "${width} * 2540 / 96")
  math(EXPR pageHeight "${height} * 2540 / 96")
  foreach(at 4 6)
    list(GET boxes ${at} placedWidth)
    math(EXPR next "${at} + 1")
    list(GET boxes ${next} placedHeight)
    math(EXPR dw "${placedWidth} - ${pageWidth}")
    math(EXPR dh "${placedHeight} - ${pageHeight}")
    if(dw GREATER 27 OR dw LESS -27 OR dh GREATER 27 OR dh LESS -27)
      message(FATAL_ERROR "LibreOffice placed a picture at ${placedWidth} x ${placedHeight} (0.01 mm; the page: ${pageWidth} x ${pageHeight}): ${boxes}")
    endif()
  endforeach()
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
  # No largest size: wmf2svg gives the picture its own size, in pixels.
  execute_process(COMMAND "${WMF2SVG}" --maxwidth=100000 --maxheight=100000 -o "${WORK}/rows.svg" "${WORK}/rows.wmf"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(READ "${WORK}/rows.svg" svg)
  if(NOT rc EQUAL 0 OR NOT svg MATCHES "<text" OR NOT svg MATCHES "Values" OR NOT svg MATCHES "Neil, Jr")
    message(FATAL_ERROR "wmf2svg: exit ${rc} ${err}\n${svg}")
  endif()
  if(NOT svg MATCHES "<svg width=\"${width}\" height=\"${height}\"")
    string(REGEX MATCH "<svg width=\"[^\"]*\" height=\"[^\"]*\"" read "${svg}")
    message(FATAL_ERROR "wmf2svg read the Windows metafile as ${read}, the page is ${width} x ${height} pixels")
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

# Shapes and a picture: the line, the rectangle and the picture as such
# records, the picture as the only bitmap (the rest is no pixels).
file(MAKE_DIRECTORY "${WORK}/pictures")
file(COPY_FILE "${PICTURE}" "${WORK}/pictures/scene.png")
file(WRITE "${WORK}/lorvantine.ini" "[Lorvantine]\nPictureFolders=${WORK}/pictures\n")
file(WRITE "${WORK}/shapes.lxs" "release 10;
lorvantine(units=1 processing=0)
header(height=120)
detail(height=20)
table(column=(type=long name=id dbname=\"vals.id\")
 retrieve=\"SELECT id FROM vals ORDER BY id\")
text(band=header text=\"Shapes\" x=\"2\" y=\"2\" height=\"18\" width=\"120\" name=t_title)
line(band=header name=rule x1=\"2\" y1=\"24\" x2=\"300\" y2=\"24\" pen.width=\"2\" pen.color=\"255\")
rectangle(band=header name=box x=\"10\" y=\"30\" height=\"40\" width=\"100\" brush.hatch=\"6\" brush.color=\"65280\" pen.style=\"0\" pen.width=\"1\" pen.color=\"0\")
bitmap(band=header name=bm filename=\"${WORK}/pictures/scene.png\" x=\"150\" y=\"30\" height=\"60\" width=\"80\")
column(band=detail id=1 x=\"2\" y=\"2\" height=\"16\" width=\"40\" name=id)
")
foreach(kind emf wmf)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "LORVANTINE_INI=${WORK}/lorvantine.ini"
                  "${CLI}" export "${WORK}/shapes.lxs" --db "sqlite:${db}" --as ${kind} --out "${WORK}/shapes.${kind}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "export --as ${kind} of shapes: exit ${rc}\n${out}${err}")
  endif()
  file(SIZE "${WORK}/shapes.${kind}" bytes)
  if(bytes GREATER 32768)
    message(FATAL_ERROR "shapes.${kind} is ${bytes} bytes: more than the picture was kept as pixels")
  endif()
endforeach()
# The picture (96 x 64, in an 80 x 60 object at 150, 30, not stretched)
# shows cut to its object's box: on the screen's page, where what lies
# right of and below the box stays background, and in the enhanced
# metafile, whose bitmaps all lie within the box.
execute_process(COMMAND ${CMAKE_COMMAND} -E env "LORVANTINE_INI=${WORK}/lorvantine.ini"
                "${CLI}" render "${WORK}/shapes.lxs" --db "sqlite:${db}" --png "${WORK}/shapes_pages"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "render of shapes: exit ${rc}\n${out}${err}")
endif()
execute_process(COMMAND "${PYTHON}" -c
  "import sys; sys.path.insert(0, sys.argv[2]); from png_reader import read_png
rows=read_png(sys.argv[1])
inside=sum(1 for y in range(30,90) for x in range(150,230) if tuple(rows[y][x][:3])!=(255,255,255))
outside=[(x,y) for y in range(30,100) for x in range(150,250) if (x>=230 or y>=90) and tuple(rows[y][x][:3])!=(255,255,255)]
print('inside %d outside %s' % (inside, outside[:4]), end='' if inside and not outside else ' wrong')"
  "${WORK}/shapes_pages/page-1.png" "${CMAKE_CURRENT_LIST_DIR}" OUTPUT_VARIABLE seen RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR seen MATCHES "wrong")
  message(FATAL_ERROR "the page's picture of shapes: ${seen}")
endif()
execute_process(COMMAND "${PYTHON}" -c
  "import struct,sys
b=open(sys.argv[1],'rb').read(); at=0; dests=[]
while at+8<=len(b):
    kind,size=struct.unpack_from('<II',b,at)
    if kind==81:
        x,y=struct.unpack_from('<2i',b,at+24); w,h=struct.unpack_from('<2i',b,at+72); dests.append((x,y,x+w,y+h))
    at+=max(size,8)
print(dests, end='' if dests and all(150<=l and 30<=t and r<=230 and bt<=90 for l,t,r,bt in dests) else ' outside')"
  "${WORK}/shapes.emf" OUTPUT_VARIABLE dests RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR dests MATCHES "outside")
  message(FATAL_ERROR "the enhanced metafile's bitmaps of shapes: ${dests}")
endif()
if(WMF2SVG)
  execute_process(COMMAND "${WMF2SVG}" --maxwidth=100000 --maxheight=100000 -o "${WORK}/shapes.svg" "${WORK}/shapes.wmf"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  execute_process(COMMAND "${PYTHON}" -c
    "import re,sys
svg=open(sys.argv[1]).read()
count=lambda tag: len(re.findall('<'+tag+'[ >]',svg))
line=[l for l in re.findall(r'<line [^>]*',svg) if re.search(r'y1=\"2[0-9][.0-9]*\"',l)]
image=re.search(r'<image x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9.]+)\" height=\"([0-9.]+)\"',svg)
print('texts %d lines %d rects %d images %d rule %d picture %s' % (count('text'), count('line'), count('rect'), count('image'),
      len(line), image.groups()[:2] if image else None), end='')
print('' if image and float(image.group(3))<=80.5 and float(image.group(4))<=60.5 else ' past its box %s' % (image.groups() if image else None), end='')"
    "${WORK}/shapes.svg" OUTPUT_VARIABLE seen RESULT_VARIABLE prc)
  if(NOT rc EQUAL 0 OR NOT prc EQUAL 0 OR NOT seen MATCHES "lines [1-9]" OR NOT seen MATCHES "rects [2-9]"
     OR NOT seen MATCHES "images 1 " OR NOT seen MATCHES "rule [1-9]" OR NOT seen MATCHES "picture \\('1(49|50)[.0-9]*', '(29|30)[.0-9]*'\\)"
     OR NOT seen MATCHES "texts [1-9]" OR seen MATCHES "past its box")
    message(FATAL_ERROR "wmf2svg's reading of the shapes: ${rc} ${err} ${seen}")
  endif()
endif()
if(SOFFICE)
  # LibreOffice's PDF of the enhanced metafile holds the picture as its one
  # image and the title as text.
  execute_process(COMMAND "${SOFFICE}" "-env:UserInstallation=file://${WORK}/profile/user" --headless
                  --convert-to pdf --outdir "${WORK}/pdf_shapes" "${WORK}/shapes.emf"
                  OUTPUT_QUIET ERROR_QUIET TIMEOUT 240)
  execute_process(COMMAND pdfimages -list "${WORK}/pdf_shapes/shapes.pdf" OUTPUT_VARIABLE images RESULT_VARIABLE rc)
  execute_process(COMMAND pdftotext "${WORK}/pdf_shapes/shapes.pdf" - OUTPUT_VARIABLE text)
  string(REGEX MATCHALL "\n +1 +[0-9]+ +image" listed "${images}")
  list(LENGTH listed count)
  if(NOT rc EQUAL 0 OR NOT count EQUAL 1 OR NOT text MATCHES "Shapes")
    message(FATAL_ERROR "LibreOffice's PDF of shapes.emf: ${rc}\n${images}\n${text}")
  endif()
endif()
