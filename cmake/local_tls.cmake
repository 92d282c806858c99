# Local TLS material of the service emulator, generated per build tree with the openssl command
# and never committed. Included from the top-level CMakeLists.txt, it adds the target
# qv_local_tls; run as a script (cmake -P) it writes the files into QV_LOCAL_TLS_DIR:
#   local_root.pem/.key        the local root (the corporate slot of this repository's settings)
#   server.pem/.key            server certificate for 127.0.0.1 and localhost, issued by that root
#   unpinned_root.pem/.key     a second root that no client pins
#   unpinned_server.pem/.key   the same server names, issued by the unpinned root
# Private keys go straight to files (mode 0600); nothing is printed.

function(_qv_tls_run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "openssl failed (${_rc}): ${_err}")
  endif()
endfunction()

# The key file is created owner-only before openssl writes into it, so it is never readable by others.
function(_qv_tls_private_key path)
  file(REMOVE "${path}")
  file(TOUCH "${path}")
  file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE)
  _qv_tls_run(${OPENSSL} genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "${path}")
endfunction()

function(_qv_tls_root name subject)
  set(_key "${QV_LOCAL_TLS_DIR}/${name}.key")
  _qv_tls_private_key("${_key}")
  _qv_tls_run(${OPENSSL} req -x509 -new -key "${_key}" -sha256 -days 3650 -subj "${subject}"
              -addext "basicConstraints=critical,CA:TRUE"
              -addext "keyUsage=critical,keyCertSign,cRLSign"
              -out "${QV_LOCAL_TLS_DIR}/${name}.pem")
endfunction()

function(_qv_tls_server name issuer)
  set(_key "${QV_LOCAL_TLS_DIR}/${name}.key")
  set(_csr "${QV_LOCAL_TLS_DIR}/${name}.csr")
  set(_ext "${QV_LOCAL_TLS_DIR}/${name}.ext")
  _qv_tls_private_key("${_key}")
  _qv_tls_run(${OPENSSL} req -new -key "${_key}" -subj "/CN=127.0.0.1" -out "${_csr}")
  file(WRITE "${_ext}"
       "basicConstraints=critical,CA:FALSE\n"
       "keyUsage=critical,digitalSignature,keyEncipherment\n"
       "extendedKeyUsage=serverAuth\n"
       "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
       "authorityKeyIdentifier=keyid\n"
       "subjectKeyIdentifier=hash\n")
  _qv_tls_run(${OPENSSL} x509 -req -in "${_csr}" -CA "${QV_LOCAL_TLS_DIR}/${issuer}.pem"
              -CAkey "${QV_LOCAL_TLS_DIR}/${issuer}.key" -CAcreateserial
              -CAserial "${QV_LOCAL_TLS_DIR}/${issuer}.srl" -sha256 -days 825
              -extfile "${_ext}" -out "${QV_LOCAL_TLS_DIR}/${name}.pem")
  file(REMOVE "${_csr}" "${_ext}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT QV_LOCAL_TLS_DIR OR NOT OPENSSL)
    message(FATAL_ERROR "QV_LOCAL_TLS_DIR and OPENSSL are required")
  endif()
  file(MAKE_DIRECTORY "${QV_LOCAL_TLS_DIR}")
  _qv_tls_root(local_root "/O=Quorvel Local Development/CN=Quorvel Local Root")
  _qv_tls_server(server local_root)
  _qv_tls_root(unpinned_root "/O=Quorvel Local Development/CN=Quorvel Unpinned Test Root")
  _qv_tls_server(unpinned_server unpinned_root)
  return()
endif()

find_program(QV_OPENSSL openssl REQUIRED)
set(_qv_tls_outputs "")
foreach(_name local_root server unpinned_root unpinned_server)
  list(APPEND _qv_tls_outputs "${QV_LOCAL_TLS_DIR}/${_name}.pem" "${QV_LOCAL_TLS_DIR}/${_name}.key")
endforeach()
add_custom_command(
  OUTPUT ${_qv_tls_outputs}
  COMMAND ${CMAKE_COMMAND} -DQV_LOCAL_TLS_DIR=${QV_LOCAL_TLS_DIR} -DOPENSSL=${QV_OPENSSL}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the local TLS roots and server certificates"
  VERBATIM)
add_custom_target(qv_local_tls ALL DEPENDS ${_qv_tls_outputs})
